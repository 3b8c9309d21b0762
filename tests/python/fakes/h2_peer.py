"""A raw HTTP/2 peer for the gRPC client tests: it answers what grpcio will not send.

Start:  python h2_peer.py --scenarios DIR --record FILE
        It prints its port (127.0.0.1, chosen by the system) as the first line of stdout and serves plain
        HTTP/2 (no TLS) until SIGTERM, one thread per connection.

Scenarios: a request to /<service>/<Method> is answered from DIR/<Method>.json, written by the test before
the call (aside, then renamed into place). No file: HTTP 200 with "grpc-status: 0" trailers and no message.
An answer, every key optional:

    {
      "http_status": 200,
      "headers": [["grpc-encoding", "gzip"]],      # added after :status and content-type
      "frames": [                                   # the response body, in order
        {"message": "0a00"},                        # one gRPC message: flag 0, 4-byte length, the bytes
        {"message": "0a00", "gzip": true},          # the bytes gzip-compressed, flag 1
        {"message": "0a00", "deflate": true},       # zlib-compressed, flag 1
        {"raw": "000000000a"}                       # bytes as they stand (a message cut short)
      ],
      "trailers": [["grpc-status", "0"]],           # null: no trailers, the last DATA frame ends the stream
      "end": "trailers"                             # or "close": drop the connection after the frames
    }

Request log: one JSON line per request, written when the request has ended:
    {"path": "/chain.v1.BlockService/GetBlocksByNumber", "headers": [["name", "value"], ...],
     "messages": [{"compressed": 0 or 1, "length": n, "hex": "<the bytes, decompressed when compressed>"}]}
"""

import argparse
import gzip
import json
import os
import signal
import socket
import sys
import threading
import zlib

import h2.config
import h2.connection
import h2.events
import h2.exceptions

lock = threading.Lock()


def grpc_frames(body):
    """The gRPC messages of a request body."""
    messages = []
    at = 0
    while at + 5 <= len(body):
        flag = body[at]
        length = int.from_bytes(body[at + 1 : at + 5], "big")
        payload = body[at + 5 : at + 5 + length]
        if flag == 1:
            payload = gzip.decompress(payload)
        messages.append({"compressed": flag, "length": length, "hex": payload.hex()})
        at += 5 + length
    return messages


def response_body(frames):
    out = b""
    for frame in frames:
        if "raw" in frame:
            out += bytes.fromhex(frame["raw"])
            continue
        payload = bytes.fromhex(frame["message"])
        flag = 0
        if frame.get("gzip"):
            payload, flag = gzip.compress(payload), 1
        elif frame.get("deflate"):
            payload, flag = zlib.compress(payload), 1
        out += bytes([flag]) + len(payload).to_bytes(4, "big") + payload
    return out


class Connection:
    def __init__(self, sock, scenarios, record):
        self.sock = sock
        self.scenarios = scenarios
        self.record = record
        self.conn = h2.connection.H2Connection(h2.config.H2Configuration(client_side=False, header_encoding="utf-8"))
        self.requests = {}

    def flush(self):
        self.sock.sendall(self.conn.data_to_send())

    def serve(self):
        self.conn.initiate_connection()
        self.flush()
        while True:
            data = self.sock.recv(65536)
            if not data:
                return
            for event in self.conn.receive_data(data):
                if isinstance(event, h2.events.RequestReceived):
                    self.requests[event.stream_id] = {"headers": event.headers, "body": b""}
                elif isinstance(event, h2.events.DataReceived):
                    self.requests[event.stream_id]["body"] += event.data
                    self.conn.acknowledge_received_data(event.flow_controlled_length, event.stream_id)
                elif isinstance(event, h2.events.StreamEnded):
                    if not self.respond(event.stream_id, self.requests.pop(event.stream_id)):
                        return
            self.flush()

    def respond(self, stream_id, request):
        headers = [list(h) for h in request["headers"]]
        path = dict(request["headers"]).get(":path", "")
        with lock, open(self.record, "a") as f:
            line = {"path": path, "headers": headers, "messages": grpc_frames(request["body"])}
            f.write(json.dumps(line) + "\n")
        file = os.path.join(self.scenarios, path.rsplit("/", 1)[-1] + ".json")
        answer = {}
        if os.path.exists(file):
            with open(file) as f:
                answer = json.load(f)
        response_headers = [(":status", str(answer.get("http_status", 200))), ("content-type", "application/grpc")]
        response_headers += [tuple(h) for h in answer.get("headers", [])]
        trailers = answer.get("trailers", [["grpc-status", "0"]])
        body = response_body(answer.get("frames", []))
        self.conn.send_headers(stream_id, response_headers)
        self.flush()
        self.send_data(stream_id, body, end_stream=trailers is None and answer.get("end") != "close")
        if answer.get("end") == "close":
            self.sock.shutdown(socket.SHUT_RDWR)
            return False
        if trailers is not None:
            self.conn.send_headers(stream_id, [tuple(t) for t in trailers], end_stream=True)
        self.flush()
        return True

    def send_data(self, stream_id, data, end_stream):
        while True:
            window = min(self.conn.local_flow_control_window(stream_id), self.conn.max_outbound_frame_size)
            chunk, data = data[:window], data[window:]
            self.conn.send_data(stream_id, chunk, end_stream=end_stream and not data)
            self.flush()
            if not data:
                return
            # Wait for the client to open its window.
            while self.conn.local_flow_control_window(stream_id) == 0:
                incoming = self.sock.recv(65536)
                if not incoming:
                    return
                self.conn.receive_data(incoming)
                self.flush()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenarios", required=True)
    parser.add_argument("--record", required=True)
    args = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print(server.getsockname()[1], flush=True)

    def handle(sock):
        try:
            Connection(sock, args.scenarios, args.record).serve()
        except (OSError, h2.exceptions.ProtocolError):
            pass
        finally:
            sock.close()

    while True:
        sock, _ = server.accept()
        threading.Thread(target=handle, args=(sock,), daemon=True).start()


if __name__ == "__main__":
    main()
