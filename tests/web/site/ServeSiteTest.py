"""scripts/serve-site met by real clients: malformed and refused requests each answered, a
body sent with a GET never taken for a request (raw sockets); nothing served from outside the
folder nor any folder listed; HTTP/1.1 with keep-alive, the compressed copies and 304s for every
file on one connection (http.client), its answers sent without waiting (TCP_NODELAY, read from
the server's own socket).

    ServeSiteTest.py SERVE_SITE SITE_FOLDER
"""
import ctypes
import gzip
import http.client
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

import brotli

SERVE_SITE, SITE = sys.argv[1], sys.argv[2]
SECRET = b"kept outside the site"


def site_files(folder):
    for top, folders, files in os.walk(folder):
        for name in files:
            path = os.path.relpath(os.path.join(top, name), folder)
            if not path.endswith((".br", ".gz")) and not name.startswith("."):
                yield path


class ServeSiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="lintuvo-serve-site-")
        outside = os.path.join(cls.scratch, "outside")
        os.mkdir(outside)
        with open(os.path.join(outside, "secret.txt"), "wb") as file:
            file.write(SECRET)
        cls.folder = os.path.join(cls.scratch, "site")
        shutil.copytree(SITE, cls.folder)
        # Links out of the folder, a compressed copy among them, and one that stays inside.
        os.symlink(outside, os.path.join(cls.folder, "out"))
        os.symlink(os.path.join(outside, "secret.txt"), os.path.join(cls.folder, "secret.txt"))
        with open(os.path.join(cls.folder, "plain.txt"), "wb") as file:
            file.write(b"plain text inside")
        os.symlink(os.path.join(outside, "secret.txt"), os.path.join(cls.folder, "plain.txt.gz"))
        os.symlink("about.html", os.path.join(cls.folder, "licence.html"))
        os.mkdir(os.path.join(cls.folder, "empty"))
        cls.log = open(os.path.join(cls.scratch, "serve-site.log"), "w+b")
        cls.server = subprocess.Popen([sys.executable, SERVE_SITE, cls.folder, "0"],
                                      stdout=subprocess.PIPE, stderr=cls.log)
        line = cls.server.stdout.readline().decode()
        cls.port = int(line.split("http://127.0.0.1:")[1].split("/")[0])

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait()
        cls.log.close()
        shutil.rmtree(cls.scratch)

    def server_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def raw(self, request):
        """The whole answer to request, sent as it is on a connection of its own, read until
        the server ends the connection."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=60) as connection:
            connection.sendall(request)
            answer = b""
            while chunk := connection.recv(65536):
                answer += chunk
        return answer

    def test_every_malformed_or_refused_request_is_answered(self):
        host = b"Host: lintuvo.test\r\n"
        cases = [
            (b"POST / HTTP/1.1\r\n" + host + b"Content-Length: 5\r\n\r\nhello", 405),
            # A body too large to sit unread in the connection's buffers.
            (b"POST / HTTP/1.1\r\n" + host + b"Content-Length: 20000000\r\n\r\n" + b"x" * 20000000, 405),
            (b"PUT /index.html HTTP/1.1\r\n" + host + b"Content-Length: 3\r\n\r\nabc", 405),
            (b"DELETE /index.html HTTP/1.1\r\n" + host + b"\r\n", 405),
            (b"BREW / HTTP/1.1\r\n" + host + b"\r\n", 501),
            (b"hello there, server\r\n\r\n", 400),
            (b"\x16\x03\x01\x00\xa5\x01\x00\x00\xa1\x03\x03" + bytes(range(32)) + b"\r\n\r\n", 400),
            (b"GET / HTTP/2.0\r\n" + host + b"\r\n", 505),
            (b"GET / HTTP/x.y\r\n" + host + b"\r\n", 400),
            (b"GET /" + b"a" * 70000 + b" HTTP/1.1\r\n" + host + b"\r\n", 414),
            (b"GET / HTTP/1.1\r\n" + host + b"".join(b"X-%d: a\r\n" % i for i in range(101)) + b"\r\n", 431),
            (b"GET / HTTP/1.1\r\n" + host + b"X-Long: " + b"a" * 70000 + b"\r\n\r\n", 431),
            (b"GET /index.html%00.txt HTTP/1.1\r\n" + host + b"\r\n", 400),
            (b"GET index.html HTTP/1.1\r\n" + host + b"\r\n", 400),
        ]
        for request, status in cases:
            with self.subTest(request=request[:40]):
                answer = self.raw(request)
                head, _, body = answer.partition(b"\r\n\r\n")
                lines = head.decode("latin-1").split("\r\n")
                self.assertEqual(lines[0].split(" ")[:2], ["HTTP/1.1", str(status)], answer[:200])
                headers = {n.lower(): v.strip() for n, v in (line.split(":", 1) for line in lines[1:])}
                self.assertEqual(int(headers.get("content-length", "0")), len(body))
                self.assertEqual(headers.get("x-content-type-options"), "nosniff")
        self.assertNotIn("Traceback", self.server_log())

    def test_a_body_sent_with_a_get_is_taken_for_no_request(self):
        # What follows the body would otherwise be read as the next request.
        answer = self.raw(b"GET /index.html HTTP/1.1\r\nHost: lintuvo.test\r\nContent-Length: 21\r\n\r\n"
                          b"POST / HTTP/1.1\r\n\r\n")
        self.assertTrue(answer.startswith(b"HTTP/1.1 200 "), answer[:100])
        self.assertNotIn(b"HTTP/1.1 405", answer)

    def get(self, connection, path, headers=()):
        connection.request("GET", path, headers=dict(headers))
        response = connection.getresponse()
        return response, response.read()

    def test_nothing_from_outside_the_folder_and_no_folder_listed(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        refused = ["/out/secret.txt", "/secret.txt", "/out/", "/out",
                   "/../outside/secret.txt", "/%2e%2e/outside/secret.txt", "/..%2foutside/secret.txt",
                   "/%2E%2E%2Foutside%2Fsecret.txt", "/fonts/..%2f..%2foutside/secret.txt",
                   "/fonts/", "/fonts", "/empty/", "/drive_c/going32/", "/drive_c",
                   "/index.html/", "/no-such-file"]
        for path in refused:
            with self.subTest(path=path):
                response, body = self.get(connection, path)
                self.assertIn(response.status, (400, 404), path)
                self.assertNotIn(SECRET, body)
                self.assertNotIn(b"kai.woff2", body)
                self.assertNotIn(b"govcapi", body)
        # A compressed copy that links out is not one: the file itself instead.
        response, body = self.get(connection, "/plain.txt", [("Accept-Encoding", "gzip")])
        self.assertEqual((response.status, response.getheader("Content-Encoding"), body),
                         (200, None, b"plain text inside"))
        # A link that stays inside is followed.
        response, body = self.get(connection, "/licence.html", [("Accept-Encoding", "identity")])
        with open(os.path.join(self.folder, "about.html"), "rb") as file:
            self.assertEqual((response.status, body), (200, file.read()))
        connection.close()

    def test_keep_alive_and_304s_for_every_file_and_the_folder_page(self):
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        connection.connect()
        socket_used = connection.sock
        decode = {"br": brotli.decompress, "gzip": gzip.decompress, None: lambda b: b}
        tags = {}
        paths = [("/" + f, f) for f in site_files(SITE)] + [("/", "index.html")]
        for path, file in paths:
            with open(os.path.join(SITE, file), "rb") as f:
                content = f.read()
            for offer in ("gzip, deflate, br", "gzip", "br;q=0, gzip;q=0", "identity"):
                with self.subTest(path=path, offer=offer):
                    response, body = self.get(connection, path, [("Accept-Encoding", offer)])
                    self.assertEqual((response.status, response.version), (200, 11))
                    self.assertFalse(response.will_close)
                    encoding = response.getheader("Content-Encoding")
                    copies = [e for e, s in (("br", ".br"), ("gzip", ".gz"))
                              if os.path.exists(os.path.join(SITE, file + s))]
                    accepts = {"gzip, deflate, br": ["br", "gzip"], "gzip": ["gzip"]}.get(offer, [])
                    self.assertEqual(encoding, next((e for e in accepts if e in copies), None))
                    self.assertEqual(decode[encoding](body), content)
                    self.assertEqual(response.getheader("Vary"), "Accept-Encoding")
                    tag = response.getheader("ETag")
                    self.assertTrue(tag)
                    # The folder's page is its index.html, tag and all.
                    if tags.setdefault((file, encoding), tag) != tag:
                        self.fail(f"{path}: {tag}, {file}: {tags[(file, encoding)]}")
                    response, body = self.get(connection, path, [("Accept-Encoding", offer),
                                                                 ("If-None-Match", tag)])
                    self.assertEqual((response.status, body, response.getheader("ETag")), (304, b"", tag))
                    self.assertEqual(response.getheader("Vary"), "Accept-Encoding")
                    self.assertEqual(response.getheader("Cache-Control"), "no-cache")
                    self.assertFalse(response.will_close)
            connection.request("HEAD", path)
            response = connection.getresponse()
            self.assertEqual((response.status, response.read()), (200, b""))
            self.assertEqual(int(response.getheader("Content-Length")), len(content))
        self.assertIs(connection.sock, socket_used, "every answer on the one connection")
        # Each copy its own tag.
        for file in {f for f, _ in tags}:
            own = [t for (f, _), t in tags.items() if f == file]
            self.assertEqual(len(set(own)), len(own), file)
        connection.close()

    def server_socket(self, client):
        """A copy of the server's end of the connection `client` (through pidfd_getfd)."""
        client_port = client.getsockname()[1]
        with open(f"/proc/{self.server.pid}/net/tcp") as table:
            rows = [line.split() for line in table.readlines()[1:]]
        inode = next(row[9] for row in rows if int(row[1].split(":")[1], 16) == self.port
                     and int(row[2].split(":")[1], 16) == client_port)
        fds = f"/proc/{self.server.pid}/fd"
        fd = next(int(name) for name in os.listdir(fds)
                  if os.readlink(os.path.join(fds, name)) == f"socket:[{inode}]")
        libc = ctypes.CDLL(None, use_errno=True)
        pidfd = os.pidfd_open(self.server.pid)
        try:
            copy = libc.syscall(438, pidfd, fd, 0)  # pidfd_getfd
        finally:
            os.close(pidfd)
        if copy < 0:
            self.skipTest(f"pidfd_getfd: {os.strerror(ctypes.get_errno())}")
        return socket.socket(fileno=copy)

    def test_answers_go_out_at_once(self):
        # Headers and body are written apart: with Nagle's algorithm the body of a small answer
        # would wait for the client's delayed acknowledgement.
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        response, _ = self.get(connection, "/manifest.webmanifest")
        self.assertEqual(response.status, 200)
        with self.server_socket(connection.sock) as server_end:
            self.assertEqual(server_end.getsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY), 1)
        connection.close()

    def test_a_folder_asked_for_without_its_slash_is_sent_to_it(self):
        os.makedirs(os.path.join(self.folder, "copy"), exist_ok=True)
        shutil.copy(os.path.join(self.folder, "index.html"), os.path.join(self.folder, "copy"))
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        response, _ = self.get(connection, "/copy?a=1")
        self.assertEqual((response.status, response.getheader("Location")), (301, "/copy/?a=1"))
        response, _ = self.get(connection, "/copy/")
        self.assertEqual(response.status, 200)
        connection.close()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
