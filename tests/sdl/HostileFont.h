// A font made to cost its layout much work: a real font's file with its GSUB table
// replaced by one whose `features` features (under the default script and Latin) all
// point at one contextual lookup of `subtables` subtables, each of which matches every
// glyph and then fails, so that a shaper tries all of them at every glyph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::vector<std::uint8_t> fontOfCostlyLayout(const std::string& realFont, int features,
                                             int subtables);
// Writes it to `path`; false when the real font cannot be read.
bool writeFontOfCostlyLayout(const std::string& realFont, const std::string& path, int features,
                             int subtables);
