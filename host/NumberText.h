// Numbers as text, the same on every platform and without printf (the page carries
// none): floats as "%.9g" writes them, whole numbers, and the parsing of both as a
// script's words are read.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace qf {

// What printf's "%.9g" makes of a float.
std::string formatFloat(float v);
void appendFloat(std::string& out, float v);
// The values after `out`, separated by commas ("X,Y,Z").
void appendFloats(std::string& out, std::initializer_list<float> values);
// Parses a whole decimal number / float; false when the text is not one.
bool parseInt(std::string_view s, long long& out);
bool parseFloat(std::string_view s, float& out);

void appendInt(std::string& out, long long v);

} // namespace qf
