#pragma once
// The pool's loss-versus-rebalancing per unit of active liquidity, summed over
// the blocks since the collector was built or read, as fee growth sums fees per
// unit of liquidity: a position accrues its active liquidity times what grew
// since it last settled. The sum is kept to about twice double precision, so
// that the difference of two of its values keeps full double precision however
// large the sum has grown.
namespace ombrelix::uniswap_v3 {

struct LvrGrowth {
    double high = 0.0;
    double low = 0.0;  // the rounding error of `high`, |low| <= ulp(high) / 2

    void add(double rate);
    // What grew since `earlier`, rounded once.
    double since(const LvrGrowth& earlier) const;

    friend bool operator==(const LvrGrowth&, const LvrGrowth&) = default;
};

}  // namespace ombrelix::uniswap_v3
