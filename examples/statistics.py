"""Prints ombrelix's build information, then the risk statistics of a short synthetic price path."""
import math

import ombrelix
from ombrelix import calibration, risk_metrics

print(ombrelix.full_version())
print()

# A gently trending, oscillating price path, one observation per day.
prices = [100.0 * math.exp(0.0004 * i + 0.02 * math.sin(i / 5.0)) for i in range(365)]
returns = risk_metrics.returns(prices)

print(f"sharpe ratio       {risk_metrics.sharpe_ratio(returns):.4f}")
print(f"sortino ratio      {risk_metrics.sortino_ratio(returns):.4f}")
print(f"max drawdown       {risk_metrics.max_drawdown(prices):.4%}")
print(f"value at risk 95%  {risk_metrics.value_at_risk(returns, 0.95):.4%}")
print(f"annualized return  {risk_metrics.annualized_return(returns):.4%}")
print(calibration.calibrate_gbm(prices, observe_interval=7200))
