#pragma once
// The terminal's own fonts: the ten font files under <program folder>/fonts,
// their registration with the font database for the life of the process,
// their release at shutdown, the copy of the optional mvfonts folder into the
// user's font folder, and the copy of the shipped files into the program
// folder.
//
// The files and the faces they give (which file carries which face):
//   morvex1_.fon .. morvex4_.fon  "morvex1".."morvex4"  text, cells 6x12, 8x16,
//                                 10x20, 13x26, Windows-1252 codes 32..255
//   mvline1_.fon .. mvline4_.fon  "mvline1".."mvline4"  line drawing, same cells;
//                                 the line-drawing set at its printable
//                                 positions, the control-code glyphs (codes
//                                 0..31 shown as two small letters) at 224..255
//   mvtep___.ttf                  "Morvex Printer" (TrueType): line-drawing set
//                                 and control-code glyphs at 224..255
//   mvtel___.fon                  "Morvex Large" (10x20 and 13x26 text, with
//                                 the control-code glyphs at 224..255)
// "Morvex1".."Morvex4", the caption and panel faces, are the text faces:
// face names are matched without regard to case.
//
// Drawing with these faces through Qt: use QFont::NoAntialias and
// QFont::PreferBitmap (and QFont::NoFontMerging), set the pixel size to the
// cell height, and hand byte N of the text to Qt as QChar(N) - Latin-1, not
// a Windows-1252 decoding: a glyph lies at the code of its byte (the euro
// sign of byte 128 is QChar(0x80), the control-code glyph of ESC is
// QChar(27 + 224)). The ascent (QFontMetrics::ascent) puts the baseline so
// that each glyph fills exactly its cell. Qt's text layout (QPainter::drawText)
// hides the soft hyphen, byte 173; a glyph run (QRawFont::glyphIndexesForString
// and QPainter::drawGlyphRun) draws every code, 173 included, without layout.
// Through a turned painter Qt cannot turn these glyphs and keeps memory for
// each one it draws: text at an angle goes through forms/TurnedText.h.
//
// Registration failing at start-up is reported as error 5998 by the caller's
// error reporter ("Morvex_Load"); see RegisterTerminalFontsAtStartUp.

#include <array>
#include <string>

namespace mv {

class Shell;

// The ten file names in the order of registration and release (index 0 to 9).
extern const std::array<const char*, 10> TerminalFontFiles;

// <programFolder>/fonts/<name of index i>.
std::string TerminalFontPath(const std::string& programFolder, int index);

// Registers the ten files of <programFolder>/fonts in order. Returns -1 when
// all ten are registered, else the index of the first file that could not be
// registered; no later file is tried and the ones before it stay registered.
// Needs a QGuiApplication (without one nothing can be registered).
int RegisterTerminalFonts(const std::string& programFolder);

// Start-up step 3: RegisterTerminalFonts over the application's program
// folder; on a failure ReportError("Morvex_Load", 5998, "") and false - the
// caller then ends the program at once, without the shutdown steps.
bool RegisterTerminalFontsAtStartUp(Shell& shell);

// Removes the ten files of <programFolder>/fonts from the font database, in
// order; a file that is not registered is passed over. A file registered
// more than once is removed once per call.
void ReleaseFonts(const std::string& programFolder);

// True while the file at this path is registered by RegisterTerminalFonts.
bool TerminalFontRegistered(const std::string& path);

// The user's own font folder: $XDG_DATA_HOME/fonts, else ~/.local/share/fonts.
std::string UserFontFolder();

// Copies every regular file of <programFolder>/mvfonts that the user's font
// folder lacks (cannot be opened for reading there) into it under the same
// name; makes the folder when needed. Registers nothing; every failure is
// passed over. userFontFolder empty = UserFontFolder().
void RegMVFonts(const std::string& programFolder, const std::string& userFontFolder = {});

// Copies each of the ten files that <programFolder>/fonts lacks (or holds
// empty) from the first folder that has it: $MORVEX_FONT_SOURCE_DIR, the
// build tree's fonts folder, the installed share/morvex/fonts. Makes the
// fonts folder when
// needed. Returns the number of files still missing afterwards (0 = all
// present). Call it after the program folders are made and before
// registration.
int InstallProgramFonts(const std::string& programFolder);

} // namespace mv
