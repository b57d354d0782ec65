// morvex-formshot: interprets a form script headless and writes its picture.
//
//   morvex-formshot [--scale 0.8|1|1.25|1.6] [--cache DIR] [--values FILE] FORM OUT.png
//
// The form is drawn at the size step of the scale (1 when absent) on layers
// sized as the forms window sizes them; pictures named by /IMAGE are looked
// up in DIR (the form's own folder when absent). FILE holds host command
// lines (NAME:VALUE, GOTO, ONERROR), one a line, carried out on the form
// before the picture is taken. The background layer with
// the data layer over it is written as a PNG of the layer's size, without
// focus or mouse marks. The program's fonts are registered as the program
// registers them, from a private program folder.

#include "forms/FormShot.h"
#include "shell/Fonts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: morvex-formshot [--scale 0.8|1|1.25|1.6] [--cache DIR] [--values FILE] FORM OUT.png\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string scale = "1", cache, values, form, out;
    for (int k = 1; k < argc; ++k) {
        const std::string a = argv[k];
        if (a == "--scale" && k + 1 < argc) scale = argv[++k];
        else if (a == "--cache" && k + 1 < argc) cache = argv[++k];
        else if (a == "--values" && k + 1 < argc) values = argv[++k];
        else if (!a.empty() && a[0] == '-') return Usage();
        else if (form.empty()) form = a;
        else if (out.empty()) out = a;
        else return Usage();
    }
    char* end = nullptr;
    const double scaleValue = std::strtod(scale.c_str(), &end);
    const int step = end && *end == '\0' ? mv::forms::SizeStepOfScale(scaleValue) : 0;
    if (form.empty() || out.empty() || step == 0) return Usage();

    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);

    // The program's fonts, installed into a private program folder and
    // registered from there as start-up does.
    QTemporaryDir programFolder;
    if (!programFolder.isValid()) {
        std::fprintf(stderr, "morvex-formshot: no temporary folder\n");
        return 1;
    }
    const std::string folder = programFolder.path().toStdString();
    mv::InstallProgramFonts(folder);
    if (mv::RegisterTerminalFonts(folder) >= 0)
        std::fprintf(stderr, "morvex-formshot: the program's fonts could not all be registered\n");

    if (cache.empty()) cache = QFileInfo(QString::fromStdString(form)).absolutePath().toStdString();
    QImage picture;
    std::string error;
    if (!mv::forms::DrawFormPicture(form, step, cache, picture, error, values)) {
        std::fprintf(stderr, "morvex-formshot: %s\n", error.c_str());
        return 1;
    }
    QImageWriter writer(QString::fromStdString(out), "png");
    if (!writer.write(picture)) {
        std::fprintf(stderr, "morvex-formshot: cannot write %s: %s\n", out.c_str(),
                     writer.errorString().toStdString().c_str());
        return 1;
    }
    return 0;
}
