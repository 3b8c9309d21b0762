"""A loopback Ethereum node for the C++ tests: JSON-RPC over HTTP on 127.0.0.1, answering from fixtures.

    python jsonrpc_node.py --record requests.jsonl [--abi data/uniswap_v3_pool_abi.json]

Prints the port it listens on (one line), then serves until it is terminated. Every request is appended to
the record file as one JSON line: path, query string, headers and the JSON body. The first path segment of
the URL chooses a behaviour, so each test points its endpoint at the scenario it needs:

    /ok                        answers every method from the fixtures
    /delay/<ms>                answers after a delay
    /status/<code>             an HTTP error status with a short body
    /ratelimit/<n>/<token>     HTTP 429 with Retry-After: 0 the first n times (counted per path), then answers
    /rpcerror/<code>/<n>/<token>  a JSON-RPC error of that code the first n times, then answers
    /notjson  /noresult  /reverted  /blocknotfound  /short  /long  /nothex  /batch  /cut
    /empty                     eth_call answers "0x" (no code at the address)
    /nodeerror/<code>/<text>   a JSON-RPC error of that code and text (URL-quoted) to every request
    /echo                      a JSON-RPC error that echoes the request: its message holds the path and query as
                               sent, its data the decoded query values, written with every "/" escaped as "\\/"
    /slot0/<sqrtPrice>/<tick>  eth_call answers a valid slot0 of that price and tick (decimal)
    /slot0word/<i>/<hex>       eth_call answers the fixture's slot0 with word i replaced by 64 hex digits
    /slot0byblock              eth_call answers the slot0 of the price and tick that slot0_by_block.json, beside
                               the record file, gives the call's block ({"<block>": ["<sqrtPrice>", tick]},
                               read at each call); a block it lacks gets the fixture's slot0
    /header/<timestamp>        eth_getBlockByNumber answers a header of that "timestamp" (a hex quantity),
                               or null for "null"
    /big/<n>                   an answer of exactly n bytes (its result a string of zeros); /bigzip/<n> the same
                               answer gzip-compressed (Content-Encoding: gzip)
    /nothttp                   a line that is not HTTP, then the connection closes
    /mirror/401/...            HTTP 401 whose body is the request as received: request line, headers, body
    /mirror/recased/...        the same, with the first hex letter of each percent-escape in lower case, as a
                               node that re-encodes may echo it ("%2F" as "%2f", "%BA" as "%bA")
    /mirror/rpc/...            a JSON-RPC error whose message is that text and whose data holds the request line,
                               the headers, the body, the decoded path, the decoded query values and the decoded
                               Basic credentials, written with every "/" escaped as "\\/"
"""

import argparse
import base64
import gzip
import json
import re
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qs, unquote, urlsplit

LATEST_BLOCK = 17_000_000

# The pool's slot0 answer, by output name, as plain integers.
SLOT0 = {
    "sqrtPriceX96": 1_987_031_604_123_529_768_473_284_327_407_512,
    "tick": -100,
    "observationIndex": 7,
    "observationCardinality": 100,
    "observationCardinalityNext": 120,
    "feeProtocol": 68,
    "unlocked": True,
}


def abi_word(abi_type, value):
    """One 32-byte ABI word of a static value."""
    if abi_type == "bool":
        return int(bool(value)).to_bytes(32, "big")
    if abi_type.startswith("int"):
        return (value % (1 << 256)).to_bytes(32, "big")
    return value.to_bytes(32, "big")


def slot0_result(abi_path):
    abi = json.loads(Path(abi_path).read_text())
    if isinstance(abi, dict):
        abi = abi["abi"]
    outputs = next(e["outputs"] for e in abi if e.get("name") == "slot0")
    return "0x" + b"".join(abi_word(o["type"], SLOT0[o["name"]]) for o in outputs).hex()


def slot0_of(sqrt_price, tick):
    values = dict(SLOT0, sqrtPriceX96=sqrt_price, tick=tick)
    types = ["uint160", "int24", "uint16", "uint16", "uint16", "uint8", "bool"]
    names = ["sqrtPriceX96", "tick", "observationIndex", "observationCardinality", "observationCardinalityNext",
             "feeProtocol", "unlocked"]
    return "0x" + b"".join(abi_word(t, values[n]) for t, n in zip(types, names)).hex()


def block_header(number):
    return {
        "number": hex(number),
        "hash": "0x" + number.to_bytes(32, "big").hex(),
        "timestamp": hex(1_681_338_455 + 12 * (number - LATEST_BLOCK)),
        "transactions": [],
    }


class Node:
    def __init__(self, record_path, abi_path):
        self.record_path = record_path
        self.slot0 = slot0_result(abi_path)
        self.lock = threading.Lock()
        self.counts = {}

    def record(self, entry):
        with self.lock, open(self.record_path, "a") as f:
            f.write(json.dumps(entry) + "\n")

    def slot0_at(self, block):
        table = Path(self.record_path).with_name("slot0_by_block.json")
        chosen = json.loads(table.read_text()).get(str(block)) if table.exists() else None
        return self.slot0 if chosen is None else slot0_of(int(chosen[0]), int(chosen[1]))

    def count(self, path):
        with self.lock:
            self.counts[path] = self.counts.get(path, 0) + 1
            return self.counts[path]

    def result(self, method, params):
        if method == "eth_call":
            return self.slot0
        if method == "eth_blockNumber":
            return hex(LATEST_BLOCK)
        if method == "eth_getBlockByNumber":
            number = int(params[0], 16)
            return block_header(number) if number <= LATEST_BLOCK else None
        return None


def make_handler(node):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        # Headers and body go out in two writes: without this the body waits for the client's delayed ACK.
        disable_nagle_algorithm = True

        def log_message(self, *args):
            pass

        def send(self, status, body, headers=()):
            data = body if isinstance(body, bytes) else body.encode()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            self.wfile.write(data)

        def answer(self, request_id, **member):
            self.send(200, json.dumps({"jsonrpc": "2.0", "id": request_id, **member}))

        def mirror(self, form, url, raw, rid):
            text = "%s\n%s\n%s" % (self.requestline, self.headers, raw.decode(errors="replace"))
            if form == "401":
                return self.send(401, text)
            if form == "recased":
                return self.send(401, re.sub(r"(%[0-9]?)([A-F])", lambda m: m[1] + m[2].lower(), text))
            authorization = self.headers.get("Authorization", "")
            basic = authorization.startswith("Basic ") and base64.b64decode(authorization[6:]).decode(errors="replace")
            data = {"line": self.requestline, "headers": dict(self.headers), "body": raw.decode(errors="replace"),
                    "path": unquote(url.path), "query": parse_qs(url.query), "basic": basic}
            error = '{"code": -32000, "message": %s, "data": %s}' % (json.dumps(text),
                                                                       json.dumps(data).replace("/", "\\/"))
            return self.send(200, '{"jsonrpc": "2.0", "id": %s, "error": %s}' % (json.dumps(rid), error))

        def do_POST(self):
            url = urlsplit(self.path)
            raw = self.rfile.read(int(self.headers.get("Content-Length", 0)))
            try:
                body = json.loads(raw)
            except ValueError:
                body = raw.decode(errors="replace")
            node.record({"path": url.path, "query": url.query, "headers": dict(self.headers), "body": body})
            request = body if isinstance(body, dict) else {}
            rid = request.get("id")
            method = request.get("method")
            params = request.get("params")
            parts = [p for p in url.path.split("/") if p]
            scenario = parts[0] if parts else "ok"

            if scenario == "delay":
                time.sleep(int(parts[1]) / 1000)
            elif scenario == "status":
                return self.send(int(parts[1]), "node says no " + "x" * 300)
            elif scenario == "ratelimit" and node.count(url.path) <= int(parts[1]):
                return self.send(429, "slow down", [("Retry-After", "0")])
            elif scenario == "rpcerror" and node.count(url.path) <= int(parts[2]):
                return self.answer(rid, error={"code": int(parts[1]), "message": "rate limited"})
            elif scenario == "notjson":
                return self.send(200, "<html>busy</html>")
            elif scenario == "noresult":
                return self.answer(rid)
            elif scenario == "reverted":
                return self.answer(rid, error={"code": 3, "message": "execution reverted", "data": "0x08c379a0"})
            elif scenario == "blocknotfound":
                return self.answer(rid, error={"code": -32001, "message": "block not found"})
            elif scenario == "short":
                return self.answer(rid, result=node.slot0[:-2])
            elif scenario == "long":
                return self.answer(rid, result=node.slot0 + "00" * 32)
            elif scenario == "nothex":
                return self.answer(rid, result="0x12z4")
            elif scenario == "batch":
                return self.send(200, json.dumps([{"jsonrpc": "2.0", "id": rid, "result": "0x1"}]))
            elif scenario == "empty" and method == "eth_call":
                return self.answer(rid, result="0x")
            elif scenario == "echo":
                data = json.dumps({"query": parse_qs(url.query)}).replace("/", "\\/")
                error = '{"code": -32602, "message": %s, "data": %s}' % (json.dumps("cannot serve " + self.path), data)
                return self.send(200, '{"jsonrpc": "2.0", "id": %s, "error": %s}' % (json.dumps(rid), error))
            elif scenario == "nodeerror":
                return self.answer(rid, error={"code": int(parts[1]), "message": unquote(parts[2])})
            elif scenario == "slot0" and method == "eth_call":
                return self.answer(rid, result=slot0_of(int(parts[1]), int(parts[2])))
            elif scenario == "slot0byblock" and method == "eth_call":
                return self.answer(rid, result=node.slot0_at(int(params[1], 16)))
            elif scenario == "slot0word" and method == "eth_call":
                word = int(parts[1])
                result = node.slot0[: 2 + 64 * word] + parts[2] + node.slot0[2 + 64 * (word + 1) :]
                return self.answer(rid, result=result)
            elif scenario == "header" and method == "eth_getBlockByNumber":
                header = None if parts[1] == "null" else dict(block_header(int(params[0], 16)), timestamp=parts[1])
                return self.answer(rid, result=header)
            elif scenario in ("big", "bigzip"):
                prefix = '{"jsonrpc":"2.0","id":%s,"result":"' % json.dumps(rid)
                answer = (prefix + "0" * (int(parts[1]) - len(prefix) - 2) + '"}').encode()
                if scenario == "big":
                    return self.send(200, answer)
                return self.send(200, gzip.compress(answer), [("Content-Encoding", "gzip")])
            elif scenario == "nothttp":
                self.wfile.write(b"this is no HTTP\r\n")
                self.close_connection = True
                return
            elif scenario == "mirror":
                return self.mirror(parts[1], url, raw, rid)
            elif scenario == "cut":
                self.send_response(200)
                self.send_header("Content-Length", "1000")
                self.end_headers()
                self.wfile.write(b'{"jsonrpc":"2.0",')
                self.wfile.flush()
                self.close_connection = True
                return
            self.answer(rid, result=node.result(method, params))

    return Handler


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A client that gave up (an abandoned or timed-out request) is part of the tests.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--record", required=True)
    parser.add_argument("--abi", default=str(Path(__file__).resolve().parents[3] / "data" / "uniswap_v3_pool_abi.json"))
    args = parser.parse_args()
    server = Server(("127.0.0.1", 0), make_handler(Node(args.record, args.abi)))
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
