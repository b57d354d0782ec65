#pragma once
// Until the program's own file dialog exists, the record-file save offer uses
// the desktop's standard dialogs, so that a disk capture is never discarded
// for want of a dialog.

namespace mv {

class App;

void InstallRecordFileDialogs(App& app);

} // namespace mv
