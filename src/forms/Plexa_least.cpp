// Least form of showing the forms window until the forms window is built:
// the request is counted, and the form file of a finished download is
// closed as the window's script interpreter does before it reads the form.
// The terminal keeps running.

#include "forms/Forms.h"
#include "shell/App.h"

namespace mv {

void Forms::PlexaShow()
{
    ++PlexaShowCount;
    app_.shell.CloseFileNumber(FormCapture::FormFileNumber);
}

} // namespace mv
