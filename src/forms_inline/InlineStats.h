#pragma once
// A diagnostic dump of the objects of a form drawn in the terminal window:
// a table of the objects in screen order and the triangle of distances
// between their upper-left corners. Nothing in the running program calls it.

#include <string>

namespace mv {

class InlineObjects;

namespace inline_stats {

// temp/pxstats.txt's text (CR LF line ends).
std::string StatsText(const InlineObjects& objs);
// temp/pxdist1.txt's text.
std::string DistanceText(const InlineObjects& objs);
// Writes both files into tempFolder, replacing earlier ones; nothing (no
// file made or removed) without objects.
void CalPXDistances(const InlineObjects& objs, const std::string& tempFolder);

} // namespace inline_stats

} // namespace mv
