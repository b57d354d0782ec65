#pragma once
// A form's picture without a window: the script interpreted at a size step
// on layers sized as the forms window sizes them for that step.

#include <QImage>

#include <string>

namespace mv::forms {

// The size step of a scale (0.8, 1, 1.25, 1.6); 0 for any other.
int SizeStepOfScale(double scale);

// Interprets the form script at formPath at the size step; pictures named
// by /IMAGE come from cacheFolder, and /PURGE deletes nothing there. The objects are
// built into a model of their own; out receives the data layer (the background with the
// values over it), without focus or mouse marks. False with a reason when the script cannot be
// read or the layers cannot be made.
// valuesPath, when not empty, names a file of host command lines (one a
// line) that are carried out on the form before its picture is taken.
bool DrawFormPicture(const std::string& formPath, int sizeIndex, const std::string& cacheFolder,
                     QImage& out, std::string& error, const std::string& valuesPath = {});

} // namespace mv::forms
