"""A mail server for the tests, on loopback: every message it takes is written
to OUT_DIR as one JSON file (envelope, decoded subject and text). With
--refuse it answers every message with 554. It prints "ready" once it
listens and stops when its standard input closes.

    /usr/bin/python3 smtp_sink.py PORT OUT_DIR [--refuse]
"""
import json
import os
import sys
from email import message_from_bytes, policy

from aiosmtpd.controller import Controller


class Sink:
    def __init__(self, out_dir, refuse):
        self.out_dir = out_dir
        self.refuse = refuse
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if self.refuse:
            return "554 Transaction failed: refused by the test"
        message = message_from_bytes(envelope.content, policy=policy.default)
        record = {
            "from": envelope.mail_from,
            "to": envelope.rcpt_tos,
            "subject": str(message["subject"]),
            "header_from": str(message["from"]),
            "header_to": str(message["to"]),
            "content_type": message.get_content_type(),
            "text": message.get_content(),
        }
        self.count += 1
        path = os.path.join(self.out_dir, f"{self.count:04d}.json")
        with open(path + ".part", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(path + ".part", path)
        return "250 Message accepted"


def main():
    port, out_dir = int(sys.argv[1]), sys.argv[2]
    controller = Controller(Sink(out_dir, "--refuse" in sys.argv), hostname="127.0.0.1", port=port)
    controller.start()
    print("ready", flush=True)
    try:
        sys.stdin.read()
    finally:
        controller.stop()


if __name__ == "__main__":
    main()
