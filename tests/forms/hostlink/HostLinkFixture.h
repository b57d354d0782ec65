#pragma once
// The forms window's host link on an application object: a recording link
// (a network link unless the test says otherwise), a clock the test steps,
// and the form picture sized as the window would size it.

#include "comm/CommTestAccess.h"
#include "forms/WindowLifeTestAccess.h"
#include "comm/Transport.h"
#include "forms/FormScript.h"
#include "forms/Forms.h"
#include "forms/ScriptText.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace hostlinktest {

inline const std::string ESC = "\x1b";
inline const std::string CR = "\r";

// A form with one object of every kind that carries a value.
inline const std::string kObjectsForm =
    "/ENTRYBOX (10 10 12 name)\r\n"
    "/CHECK (10 40 agree)\r\n"
    "/PICKLIST (10 60 6 colour)\r\n"
    "/MULTIPICK (100 60 6 colours DISPLAYLINES 3)\r\n"
    "/RADIO (10 200 size 1)\r\n/RADIO (30 200 size 2)\r\n"
    "/BUTTON (200 10 260 30 ok)\r\n"
    "/MAP (300 300 400 400 map)\r\n"
    "/DISPLAYFIELD (10 140 10 note)\r\n";

// How often what occurs in text.
inline std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// The ObjectList index of the first object named name (any kind); 0 none.
inline int ObjNamed(mv::App& app, const std::string& name)
{
    mv::forms::FormsModel& m = app.forms.Model;
    for (int i = 1; i <= m.ObjectCount(); ++i) {
        std::string n;
        if (m.EntryName(i, n) && mv::forms::LowerAscii(n) == mv::forms::LowerAscii(name)) return i;
    }
    return 0;
}

class HostLinkTest : public ::testing::Test {
protected:
    mvtest::TestApp app{200};
    mv::RecordingTransport* link = nullptr;
    double now = 1000.0;

    void SetUp() override
    {
        link = mvtest::GoOnlineOverRecordingLink(*app);
        app->host.Replies.MarkHostReady();
        app->fkeys.InitFunctionKeys();
        app->platform.SetClock([this] { return now; });
        mv::forms::FormScript& s = app->forms.Script;
        s.SetSizeStep(2);
        s.SizeLayerSize();
        s.SetCacheFolder(app->shell.Files().ProgramPath("cache"));
        // The forms window is up: loaded and past its first tick.
        app->forms.MarkWindowUp(true);
        mv::RawLife(app->forms.Life).Loaded = true;
        mv::RawLife(app->forms.Life).PlexaInitialized = true;
    }

    mv::Forms& forms() { return app->forms; }
    mv::FormsLink& fl() { return app->forms.Link; }

    // The host sends bytes; one forms poll runs.
    void Receive(const std::string& bytes)
    {
        mv::RawComm(app->comm).NetInBuf += bytes;
        forms().PlexaPolling();
    }
    // What the terminal sent since the last call.
    std::string Sent()
    {
        std::string out;
        out.swap(link->sent);
        link->chunks.clear();
        return out;
    }
    std::string Waiting() const { return app.app->host.input.Waiting().str(); }

    // Interprets a form as a downloaded one.
    void Form(const std::string& text)
    {
        forms().Model.InitializeObjects();
        forms().Script.SetNewFormLoaded(true);
        mv::forms::TextScriptLines lines(text);
        forms().Script.InterpretScript(lines);
    }
    int Obj(const std::string& name) { return ObjNamed(*app, name); }

    std::string FormFilePath() { return app->host.download.FormFilePath(); }
    bool FormFileExists() { return std::filesystem::exists(FormFilePath()); }
    std::string FormFile()
    {
        app->shell.Files().CloseFileNumber(mv::FormCapture::FormFileNumber);
        return mvtest::ReadFileBytes(FormFilePath());
    }
};

} // namespace hostlinktest
