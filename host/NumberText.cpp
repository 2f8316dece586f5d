#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace qf {

// What printf's "%.9g" makes of a float (nine significant digits, correctly rounded,
// ties to even; trailing zeros dropped). The float's exact value is an integer times a
// power of ten: m * 2^e is (m * 2^e) * 10^0 when e >= 0, and (m * 5^-e) * 10^e when
// e < 0; that integer is written out in full, then rounded.
void appendFloat(std::string& out, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    if (bits >> 31) out += "-";
    const int rawExp = static_cast<int>((bits >> 23) & 0xFF);
    std::uint32_t m = bits & 0x7FFFFF;
    if (rawExp == 0xFF) {
        out += m ? "nan" : "inf";
        return;
    }
    if (rawExp == 0 && m == 0) {
        out += "0";
        return;
    }
    const int e = rawExp == 0 ? -149 : rawExp - 150;
    if (rawExp != 0) m |= 0x800000;
    // Its decimal digits, least significant first: at most 2^128 (39 digits) or
    // 2^24 * 5^149 (112). Multiplied by 2 or 5 thirteen times a step.
    unsigned char d[120];
    int n = 0;
    for (; m; m /= 10)
        d[n++] = static_cast<unsigned char>(m % 10);
    for (int left = e < 0 ? -e : e; left > 0;) {
        std::uint64_t by = 1, carry = 0;
        for (int j = 0; j < 13 && left > 0; ++j, --left)
            by *= e < 0 ? 5 : 2;
        for (int k = 0; k < n; ++k) {
            carry += d[k] * by;
            d[k] = static_cast<unsigned char>(carry % 10);
            carry /= 10;
        }
        for (; carry; carry /= 10)
            d[n++] = static_cast<unsigned char>(carry % 10);
    }
    std::reverse(d, d + n);
    // The value is 0.d * 10^(exp10 + 1). Round to nine digits: up past the half, or
    // at the half when the ninth is odd.
    int exp10 = n - 1 + (e < 0 ? e : 0);
    if (n > 9) {
        bool up = d[9] > 5 || (d[9] == 5 && d[8] % 2 == 1);
        for (int k = 10; k < n && d[9] == 5; ++k)
            up = up || d[k] != 0;
        n = 9;
        for (int k = 8; up && k >= 0; --k) {
            up = d[k] == 9;
            d[k] = up ? 0 : static_cast<unsigned char>(d[k] + 1);
        }
        if (up) { // 999999999 became 000000000
            d[0] = 1;
            ++exp10;
        }
    }
    while (n > 1 && d[n - 1] == 0)
        --n;
    // Each place from the highest (at least the ones) to the lowest (at most the
    // ones), with the point after the ones where places follow; in the exponent
    // notation the first digit is in the ones.
    const bool exponent = exp10 < -4 || exp10 >= 9;
    const int first = exponent ? 0 : exp10, lowest = std::min(first - n + 1, 0);
    char text[24];
    int t = 0;
    for (int place = std::max(first, 0); place >= lowest; --place) {
        const int k = first - place;
        text[t++] = static_cast<char>('0' + (k >= 0 && k < n ? d[k] : 0));
        if (place == 0 && place > lowest) text[t++] = '.';
    }
    if (exponent) {
        const int a = exp10 < 0 ? -exp10 : exp10; // below 100 for a float
        text[t++] = 'e';
        text[t++] = exp10 < 0 ? '-' : '+';
        text[t++] = static_cast<char>('0' + a / 10);
        text[t++] = static_cast<char>('0' + a % 10);
    }
    out.append(text, static_cast<size_t>(t));
}

void appendFloats(std::string& out, std::initializer_list<float> values) {
    for (const float* v = values.begin(); v != values.end(); ++v) {
        if (v != values.begin()) out += ",";
        appendFloat(out, *v);
    }
}

std::string formatFloat(float v) {
    std::string s;
    appendFloat(s, v);
    return s;
}

void appendInt(std::string& out, long long v) {
    char text[21]; // the digits from the end, and a sign
    char* p = text + sizeof text;
    unsigned long long u = v < 0 ? 0 - static_cast<unsigned long long>(v) : v;
    do {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) *--p = '-';
    out.append(p, static_cast<size_t>(text + sizeof text - p));
}

// What strtoll takes, whole: leading white space, a sign, decimal digits, no overflow.
bool parseInt(std::string_view s, long long& out) {
    const char *p = s.data(), *end = p + s.size();
    while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end) return false;
    // Built negative, where the range is one wider.
    long long v = 0;
    const long long low = std::numeric_limits<long long>::min();
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        int d = *p - '0';
        if (v < (low + d) / 10) return false;
        v = v * 10 - d;
    }
    if (!negative && v == low) return false;
    out = negative ? v : -v;
    return true;
}

// Plain decimals only ("0.25", "-3", "1e-3"): no hex, inf or nan. Done by hand so
// that the web build carries no long-double scanner.
bool parseFloat(std::string_view s, float& out) {
    const char *p = s.data(), *end = p + s.size();
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // The first 19 significant digits; those past them count in the exponent only
    // before the point.
    std::uint64_t mantissa = 0;
    int exponent = 0, digits = 0, significant = 0;
    bool point = false;
    for (; p < end; ++p) {
        if (*p == '.' && !point) {
            point = true;
            continue;
        }
        if (*p < '0' || *p > '9') break;
        ++digits;
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            if (mantissa) ++significant;
            if (point) --exponent;
        } else if (!point) {
            ++exponent;
        }
    }
    if (digits == 0) return false;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool expNegative = false;
        if (p < end && (*p == '+' || *p == '-')) expNegative = *p++ == '-';
        int e = 0, expDigits = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p, ++expDigits)
            if (e < 10000) e = e * 10 + (*p - '0');
        if (expDigits == 0) return false;
        exponent += expNegative ? -e : e;
    }
    if (p != end) return false;
    double value = static_cast<double>(mantissa);
    if (mantissa != 0) {
        // Exact powers of ten up to 1e22 keep the common cases correctly rounded.
        static const double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        int e = exponent;
        while (e > 22 && value < 1e300) {
            value *= 1e22;
            e -= 22;
        }
        while (e < -22 && value > 1e-300) {
            value /= 1e22;
            e += 22;
        }
        if (e > 22 || e < -22) return false;
        value = e >= 0 ? value * tens[e] : value / tens[-e];
    }
    float v = static_cast<float>(negative ? -value : value);
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

} // namespace qf
