#include "ombrelix/util/ziggurat_normal.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace ombrelix::util {
namespace {

constexpr int kLayers = 256;

double density(double x) noexcept { return std::exp(-0.5 * x * x); }  // unnormalised

// Layer edges x[0] > x[1] = tail start > ... > x[256] = 0, each layer (and the base with its tail) of
// equal area, and the density at each edge.
struct Ziggurat {
    std::array<double, kLayers + 1> x{};
    std::array<double, kLayers + 1> f{};

    Ziggurat() {
        constexpr double r = kZigguratTailStart;
        const double area = r * density(r) + std::sqrt(std::numbers::pi / 2) * std::erfc(r / std::numbers::sqrt2);
        x[0] = area / density(r);  // the base strip, as wide as a rectangle of the common area
        x[1] = r;
        for (int i = 1; i < kLayers - 1; ++i) x[i + 1] = std::sqrt(-2.0 * std::log(area / x[i] + density(x[i])));
        x[kLayers] = 0.0;
        for (int i = 0; i <= kLayers; ++i) f[i] = density(x[i]);
    }
};

const Ziggurat& tables() {
    static const Ziggurat z;
    return z;
}

// A draw beyond the tail start (Marsaglia's exponential rejection), on the side of `negative`.
double tail(PcgRng& rng, bool negative) noexcept {
    constexpr double r = kZigguratTailStart;
    for (;;) {
        const double x = -std::log(rng.next_open01()) / r;
        const double y = -std::log(rng.next_open01());
        if (2.0 * y >= x * x) return negative ? -(r + x) : r + x;
    }
}

}  // namespace

double ziggurat_standard_normal(PcgRng& rng) noexcept {
    const Ziggurat& z = tables();
    for (;;) {
        const std::uint64_t bits = rng.next_u64();
        const auto layer = static_cast<std::size_t>(bits & 0xff);
        // The top 53 bits, apart from the layer's 8, give a uniform in [-1, 1).
        const double u = static_cast<double>(bits >> 11) * 0x1.0p-52 - 1.0;
        const double x = u * z.x[layer];
        if (std::fabs(x) < z.x[layer + 1]) return x;  // inside the layer's rectangle: under the curve
        if (layer == 0) return tail(rng, u < 0);
        // The wedge beyond the rectangle: keep the point when it lies under the curve.
        if (z.f[layer + 1] + (z.f[layer] - z.f[layer + 1]) * rng.next_f64() < density(x)) return x;
    }
}

}  // namespace ombrelix::util
