"""The generated configuration schemas against an independent draft-7 validator (jsonschema).

The C++ tests check that the generator writes exactly the golden documents and that valijson gives each
case of schema_cases.json its verdict; here jsonschema must accept the documents as draft-7 schemas and
give every case the same verdict.
"""

import json
import pathlib

import jsonschema
import pytest

DATA = pathlib.Path(__file__).resolve().parents[1] / "data" / "config"
DOCUMENTS = ["schema_simulation_or_backtest.json", "schema_initial_state.json"]


def load(name):
    return json.loads((DATA / name).read_text())


@pytest.mark.parametrize("name", DOCUMENTS)
def test_documents_are_draft7_schemas(name):
    jsonschema.Draft7Validator.check_schema(load(name))


CASES = load("schema_cases.json")


@pytest.mark.parametrize("case", CASES, ids=[json.dumps(c["instance"])[:60] for c in CASES])
def test_cases_get_the_same_verdict(case):
    validator = jsonschema.Draft7Validator(load("schema_simulation_or_backtest.json"))
    assert validator.is_valid(case["instance"]) == case["valid"]


def test_initial_state_document_takes_one_variant():
    validator = jsonschema.Draft7Validator(load("schema_initial_state.json"))
    custom = {"symbol_token0": "WETH", "symbol_token1": "USDC", "fee_tier": "0.0005",
              "initial_balance": {"amount": 1, "unit": "token0"}}
    assert validator.is_valid({"Custom": custom})
    assert validator.is_valid({"Historical": {"address": "0x" + "ab" * 20}})
    assert not validator.is_valid({"Custom": custom, "Historical": {"address": "x"}})
    assert not validator.is_valid({"custom": custom})
