/*
 * Gives the outcome as a gtest AssertionResult, so a caller can wrap it in EXPECT_TRUE and get the
 * explanation with the failure. Update mode returns before the golden file is read, and a missing
 * golden file fails before any output is written. Only a real difference leaves pictures behind.
 */
#pragma once
// Exact comparison of a picture with its golden PNG. On a difference the
// picture and a difference image (differing pixels red) are written to the
// current folder; MORVEX_UPDATE_GOLDEN=1 rewrites the golden file instead.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <string>

namespace mvtest {

inline ::testing::AssertionResult MatchesGoldenFile(const QImage& got, const std::string& goldenPath,
                                                    const std::string& name)
{
    const QString path = QString::fromStdString(goldenPath);
    // Both pictures are brought to the same format, so the depth a PNG was stored with cannot
    // count as a difference.
    const QImage pic = got.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("MORVEX_UPDATE_GOLDEN") == 1) {
        // save() does not create folders, so a golden file in a new folder needs this first.
        QDir().mkpath(QFileInfo(path).path());
        pic.save(path);
        return ::testing::AssertionSuccess();
    }
    QImage want(path);
    if (want.isNull())
        return ::testing::AssertionFailure() << "no golden picture " << goldenPath
                                             << " (MORVEX_UPDATE_GOLDEN=1 writes it)";
    want = want.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    QImage diff(pic.size(), QImage::Format_RGB32);
    diff.fill(Qt::black);
    // Pictures of different sizes skip the pixel loop: the difference image stays black and the
    // message says "size differs" instead of giving a count.
    if (want.size() == pic.size()) {
        // The mask drops the top byte, so 0xFF102030 and 0x00102030 count as equal.
        for (int y = 0; y < pic.height(); ++y)
            for (int x = 0; x < pic.width(); ++x)
                if ((pic.pixel(x, y) & 0xFFFFFF) != (want.pixel(x, y) & 0xFFFFFF)) {
                    ++differing;
                    diff.setPixel(x, y, qRgb(255, 0, 0));
                }
        if (differing == 0) return ::testing::AssertionSuccess();
    }
    // The name becomes part of the file names, so "menu" gives menu.actual.png; pictures sharing a
    // name overwrite each other's output.
    const QString out = QDir::current().absoluteFilePath(QString::fromStdString(name));
    pic.save(out + ".actual.png");
    diff.save(out + ".diff.png");
    return ::testing::AssertionFailure()
           << name << ": "
           << (want.size() == pic.size() ? std::to_string(differing) + " pixels differ" : std::string("size differs"))
           << "; wrote " << out.toStdString() << ".actual.png and .diff.png";
}

} // namespace mvtest
