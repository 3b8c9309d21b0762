#pragma once
// The largest fall from a running peak, fed one level at a time. The peak starts at 0 and NaN never raises
// it; a fall counts only while the peak is positive, and a NaN fall never replaces the maximum.
namespace ombrelix::stats {

class MaxDrawdownTracker {
public:
    void add(double level) {
        if (level > peak_) peak_ = level;
        if (peak_ > 0.0) {
            const double drawdown = (peak_ - level) / peak_;
            if (drawdown > max_) max_ = drawdown;
        }
    }
    // A fraction >= 0; 0 when nothing fell.
    double value() const { return max_; }

private:
    double peak_ = 0.0;
    double max_ = 0.0;
};

}  // namespace ombrelix::stats
