// The form script's resource download: the files of the /RESOURCES lines
// fetched from the /RESOURCESERVER into the cache folder, with the progress
// window (the recording twin when no desktop window is made).

#include "forms/Forms.h"
#include "forms/HostLink.h"
#include "shell/Shell.h"
#include "host/FormCapture.h"
#include "shell/Shell.h"

#include <QObject>

#include <set>

namespace mv {

void FormsLink::DownloadResources()
{
    Forms& forms = forms_;
    forms::FormsModel& m = forms.Model;
    // A run asked for while one fetches (a nested script run) does nothing,
    // and nothing is fetched once the program is ending.
    if (waiting_ || (resources_ && resources_->Running()) || links_.shell->Exiting()) return;

    forms::ResourceServerSettings server;
    server.Server = m.ResourceServer();
    server.User = m.ResourceUser();
    server.Password = m.ResourcePassword();
    server.Port = m.ResourcePort();
    server.Passive = m.ResourcePassive();
    // What failed belongs to the form it failed for: a run of another form
    // tries everything afresh. The same form run again (a size step, a
    // restore, a further resource line) does not wait again for a server
    // that could not be reached, nor for the files that failed.
    if (failed_.Form != links_.download->FormsOpened()) {
        failed_ = {};
        failed_.Form = links_.download->FormsOpened();
    }
    const std::string key = forms::ResourceDownload::ServerKey(server);
    if (failed_.Unreachable.count(key)) {
        forms::ApplyResourceDefaults(server);
        m.SetResourceUser(server.User);
        m.SetResourcePassword(server.Password);
        m.SetResourcePort(server.Port);
        DebugStatus("The resource server was not reached for this form: its files are not fetched again");
        return;
    }

    std::unique_ptr<forms::ResourceLoaderPort> port;
    if (makeLoaderWindow_) port = makeLoaderWindow_();
    if (!port) port = std::make_unique<forms::RecordingResourceLoader>();
    resources_.reset();
    // The last run's progress window goes once the event loop turns: this
    // run may have started inside Qt's delivery of an event that still
    // holds it.
    if (auto* window = dynamic_cast<QObject*>(loaderPort_.get())) {
        static_cast<void>(loaderPort_.release());
        window->deleteLater();
    }
    loaderPort_ = std::move(port);
    resources_ = std::make_unique<forms::ResourceDownload>(links_.shell->Files().ProgramPath("cache"), *loaderPort_);
    resources_->Limits() = resourceLimits_;
    resources_->Calls().Clock = resourceClock_;
    resources_->Calls().Debug = forms.Script.Calls().Debug;
    if (formsWindowPlace_) resources_->SetFormsWindow(formsWindowPlace_());
    // One time limit for all the resource lines of a run of the form, from
    // the first of them on.
    if (resourceRun_ != forms.Script.RunsStarted() || resourceRun_ == 0) {
        resourceRun_ = forms.Script.RunsStarted();
        resourceDeadline_ = (resourceClock_ ? resourceClock_() : forms::SteadyMs()) + resourceLimits_.RunLimitMs;
    }
    resources_->SetDeadline(resourceDeadline_);
    resources_->SetSkip(failed_.Names[key]);

    {
        waiting_ = true;
        struct Reset {
            bool& flag;
            ~Reset() { flag = false; }
        } reset{waiting_};
        // The program's end (a signal, File > Exit from a box) ends the wait
        // and the run; the shutdown ends the run itself as well.
        resources_->Run(platform_, server, forms.Script.ResourceList(), [this] { return links_.shell->Exiting(); });
    }
    if (resources_->ServerUnreachable()) failed_.Unreachable.insert(key);
    std::set<std::string>& names = failed_.Names[key];
    for (const forms::ResourceFetch& r : resources_->Results())
        if (!r.Fetched && !r.OutOfTime) names.insert(r.Name);
    // The run's defaults stay with the form's settings.
    m.SetResourceUser(server.User);
    m.SetResourcePassword(server.Password);
    m.SetResourcePort(server.Port);
}

void FormsLink::CancelResources()
{
    if (resources_ && resources_->Running()) resources_->Abort();
}

} // namespace mv
