#pragma once
// A form's picture without a window: the script interpreted at a size step
// on layers sized as the forms window sizes them for that step.

#include <QImage>

#include <string>

namespace mv::forms {

// The size step of a scale (0.8, 1, 1.25, 1.6); 0 for any other.
int SizeStepOfScale(double scale);

// Interprets the form script at formPath at the size step; pictures named
// by /IMAGE come from cacheFolder, and /PURGE deletes nothing there. out receives the background layer with
// the data layer over it. False with a reason when the script cannot be
// read or the layers cannot be made.
bool DrawFormPicture(const std::string& formPath, int sizeIndex, const std::string& cacheFolder,
                     QImage& out, std::string& error);

} // namespace mv::forms
