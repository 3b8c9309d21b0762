"""A loopback historical data service for the tests: grpcio on 127.0.0.1, scripted per method.

Start:  python grpc_data_service.py --scenarios DIR --record FILE [--tls-cert PEM --tls-key PEM]
        It prints the port it listens on (chosen by the system) as the first line of stdout, then serves
        until SIGTERM. The message classes are generated at start from proto/ with grpcio-tools.

Every method of the three services is served, and always as a server stream: the wire is the same for a
unary method, so an answer may hold no message or several, which a real unary handler cannot send.

Scenarios: on each call of a method the fake reads DIR/<Method>.json (for example GetBlocksByNumber.json),
so a test scripts a method by writing that file before the call (write a new file and rename it into place,
so that a call never reads half a file). No file: no message and status OK. A file holds one answer, or
{"calls": [answer, ...]} whose answers are used one per call, in order (the last one again for every later
call; a rewritten file starts again at its first). An answer, every key optional:

    {
      "messages": [                     # in order
        {"fields": {"number": 7, "timestamp": 100}},     # the method's response message, field by field:
                                        #   bytes as hex text, embedded messages as objects, repeated as lists
        {"hex": "0a00"},                # or the message's bytes
        {"fields": {"number": 0}, "repeat": 1000, "step": {"number": 1, "timestamp": 12}},
                                        #   sent 1000 times, each integer of "step" growing by its step
        {"fields": {}, "size": 4194304} #   padded with an unknown field (15) to exactly this many bytes
      ],
      "delay": 0.5,                     # seconds before the first message
      "interval": 0.0,                  # seconds between messages
      "stall": false,                   # true: after the messages, hold the call open until the client leaves
      "initial_metadata": [["k", "v"]],
      "compression": "gzip",            # ask grpcio to compress the answer (it does when the client accepts)
      "status": {"code": 0, "message": "", "metadata": [["k", "v"], ["k-bin", "00ff"]]}
                                        # the final status; "-bin" values as hex; "{api_key}" in the
                                        #   message or a text value stands for the request's x-api-key
    }

Request log: every call appends one JSON line to the record file before it is answered:
    {"method": "/chain.v1.BlockService/GetBlocksByNumber", "request": "<hex>",
     "fields": {<the request as parsed by the protobuf runtime: set fields only, bytes as hex>},
     "api_key": ["<x-api-key values>"], "metadata": [["key", "value"], ...], "peer": "ipv4:127.0.0.1:..."}
"""

import argparse
import importlib
import json
import os
import signal
import sys
import tempfile
import threading
import time
from concurrent import futures

import grpc
from grpc_tools import protoc

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))
PROTO_DIR = os.path.join(ROOT, "proto")
PAD_FIELD = 15


def generate_modules(out_dir):
    files = sorted(f for f in os.listdir(PROTO_DIR) if f.endswith(".proto"))
    args = ["protoc", "-I", PROTO_DIR, "--python_out", out_dir, "--grpc_python_out", out_dir] + files
    if protoc.main(args) != 0:
        raise SystemExit("protoc failed")
    sys.path.insert(0, out_dir)
    return [importlib.import_module(f[: -len(".proto")] + "_pb2") for f in files]


def message_classes(modules):
    """Method path -> (request class, response class)."""
    from google.protobuf import message_factory

    methods = {}
    for module in modules:
        for service in module.DESCRIPTOR.services_by_name.values():
            for method in service.methods:
                path = "/%s/%s" % (service.full_name, method.name)
                methods[path] = (
                    message_factory.GetMessageClass(method.input_type),
                    message_factory.GetMessageClass(method.output_type),
                )
    return methods


def is_repeated(field):
    if hasattr(field, "is_repeated"):
        return field.is_repeated
    return field.label == field.LABEL_REPEATED


def fill(message, fields):
    from google.protobuf.descriptor import FieldDescriptor as F

    for name, value in fields.items():
        field = message.DESCRIPTOR.fields_by_name[name]
        repeated = is_repeated(field)
        values = value if repeated else [value]
        if field.type == F.TYPE_MESSAGE:
            for v in values:
                target = getattr(message, name).add() if repeated else getattr(message, name)
                target.SetInParent()
                fill(target, v)
            continue
        if field.type == F.TYPE_BYTES:
            values = [bytes.fromhex(v) for v in values]
        if repeated:
            getattr(message, name).extend(values)
        else:
            setattr(message, name, values[0])


def to_fields(message):
    from google.protobuf.descriptor import FieldDescriptor as F

    out = {}
    for field, value in message.ListFields():
        def one(v):
            if field.type == F.TYPE_MESSAGE:
                return to_fields(v)
            if field.type == F.TYPE_BYTES:
                return v.hex()
            return v

        out[field.name] = [one(v) for v in value] if is_repeated(field) else one(value)
    return out


def varint(n):
    out = bytearray()
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)


def padded(body, size):
    """`body` followed by an unknown length-delimited field, to exactly `size` bytes."""
    key = varint(PAD_FIELD << 3 | 2)
    room = size - len(body) - len(key)
    for length_size in range(1, 6):
        n = room - length_size
        if n >= 0 and len(varint(n)) == length_size:
            return body + key + varint(n) + b"\0" * n
    raise ValueError("cannot pad %d bytes to %d" % (len(body), size))


def encode_messages(specs, response_class):
    for spec in specs:
        repeat = spec.get("repeat", 1)
        step = spec.get("step", {})
        fixed = None
        for i in range(repeat):
            if "hex" in spec:
                body = bytes.fromhex(spec["hex"])
            elif fixed is not None:
                body = fixed
            else:
                fields = dict(spec.get("fields", {}))
                for name, inc in step.items():
                    fields[name] = fields.get(name, 0) + inc * i
                message = response_class()
                fill(message, fields)
                body = message.SerializeToString()
                if not step:
                    fixed = body
            if "size" in spec:
                body = padded(body, spec["size"])
            yield body


def metadata_pairs(pairs):
    return tuple((k, bytes.fromhex(v) if k.endswith("-bin") else v) for k, v in pairs)


class DataService(grpc.GenericRpcHandler):
    def __init__(self, methods, scenarios, record):
        self.methods = methods
        self.scenarios = scenarios
        self.record = record
        self.lock = threading.Lock()
        self.calls = {}

    def service(self, details):
        if details.method not in self.methods:
            return None
        path = details.method
        return grpc.unary_stream_rpc_method_handler(
            lambda request, context: self.answer(path, request, context)
        )

    def answer_for(self, path):
        name = path.rsplit("/", 1)[1]
        file = os.path.join(self.scenarios, name + ".json")
        try:
            with open(file) as f:
                stat = os.fstat(f.fileno())
                scenario = json.load(f)
        except FileNotFoundError:
            return {}
        # Calls are counted per version of the file: a rewritten file starts again at its first answer.
        key = (name, stat.st_ino, stat.st_mtime_ns)
        with self.lock:
            index = self.calls.get(key, 0)
            self.calls[key] = index + 1
        if "calls" in scenario:
            calls = scenario["calls"]
            return calls[min(index, len(calls) - 1)]
        return scenario

    def log(self, path, request, context):
        request_class, _ = self.methods[path]
        try:
            fields = to_fields(request_class.FromString(request))
        except Exception:
            fields = None
        metadata = [[k, v.hex() if isinstance(v, bytes) else v] for k, v in context.invocation_metadata()]
        line = {
            "method": path,
            "request": request.hex(),
            "fields": fields,
            "api_key": [v for k, v in metadata if k == "x-api-key"],
            "metadata": metadata,
            "peer": context.peer(),
        }
        with self.lock, open(self.record, "a") as f:
            f.write(json.dumps(line) + "\n")

    def answer(self, path, request, context):
        self.log(path, request, context)
        answer = self.answer_for(path)
        if answer.get("compression") == "gzip":
            context.set_compression(grpc.Compression.Gzip)
        if "initial_metadata" in answer:
            context.send_initial_metadata(metadata_pairs(answer["initial_metadata"]))
        if not wait(context, answer.get("delay", 0)):
            return
        _, response_class = self.methods[path]
        for i, body in enumerate(encode_messages(answer.get("messages", []), response_class)):
            if i > 0 and not wait(context, answer.get("interval", 0)):
                return
            yield body
        if answer.get("stall"):
            while context.is_active():
                time.sleep(0.01)
            return
        status = answer.get("status", {})
        key = dict(context.invocation_metadata()).get("x-api-key", "")
        echo = lambda text: text.replace("{api_key}", key)
        if status.get("metadata"):
            pairs = [[k, v if k.endswith("-bin") else echo(v)] for k, v in status["metadata"]]
            context.set_trailing_metadata(metadata_pairs(pairs))
        code = status.get("code", 0)
        if code != 0:
            context.set_code(next(c for c in grpc.StatusCode if c.value[0] == code))
            context.set_details(echo(status.get("message", "")))


def wait(context, seconds):
    """Sleeps, but returns False as soon as the client has left."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not context.is_active():
            return False
        time.sleep(max(0.0, min(0.01, end - time.monotonic())))  # the end may pass between the check and here
    return True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenarios", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    with tempfile.TemporaryDirectory(prefix="ombrelix-stubs-") as stubs:
        methods = message_classes(generate_modules(stubs))
        server = grpc.server(
            futures.ThreadPoolExecutor(max_workers=32),
            handlers=[DataService(methods, args.scenarios, args.record)],
            options=[("grpc.max_receive_message_length", -1), ("grpc.max_send_message_length", -1)],
        )
        if args.tls_cert:
            with open(args.tls_key, "rb") as k, open(args.tls_cert, "rb") as c:
                credentials = grpc.ssl_server_credentials([(k.read(), c.read())])
            port = server.add_secure_port("127.0.0.1:0", credentials)
        else:
            port = server.add_insecure_port("127.0.0.1:0")
        server.start()
        print(port, flush=True)
        try:
            server.wait_for_termination()
        finally:
            server.stop(0)


if __name__ == "__main__":
    main()
