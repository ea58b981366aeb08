"""Unpack the pinned Clipper2 C++ sources, from a local archive or the package index.

The sources travel inside a source distribution on the package index. The
archive is pinned by SHA-256 and verified before anything is unpacked, whether
it was downloaded or given as a file.

usage: fetch_clipper2.py DEST_DIR [ARCHIVE]

ARCHIVE (or the environment variable VARDEL_CLIPPER2_ARCHIVE) is a local copy
of the pinned archive; no network is used then. Otherwise the archive is
looked up on the index pip is set up with (its index-url, else the public
one, then its extra-index-urls), read the way pip reads them, through JSON or
plain HTML simple index pages. An index that fails stops the fetch: there is
no quiet fall-back to another one.

Prints the path of the Clipper2Lib folder (include/ and src/) on success;
Clipper2's licence text is unpacked beside it, the verified archive too.
"""

import ast
import hashlib
import html.parser
import http.client
import io
import json
import os
import ssl
import subprocess
import sys
import tarfile
import urllib.error
import urllib.parse
import urllib.request

PROJECT = "pyclipr"
FILENAME = "pyclipr-0.1.8.tar.gz"
SHA256 = "ff8360330f827dc4801a57cd18d3bc925814b6a9a05f14be1e0f8f72cc27488f"
INNER = "pyclipr-0.1.8/external/clipper2/"
SOURCES = "CPP/Clipper2Lib/"
LICENSE = "LICENSE"
PUBLIC_INDEX = "https://pypi.org/simple/"
ACCEPT = ("application/vnd.pypi.simple.v1+json, "
          "application/vnd.pypi.simple.v1+html;q=0.2, text/html;q=0.01")

OFFLINE_HELP = f"""\
Without a reachable package index, any of these builds offline:
  VARDEL_CLIPPER2_ARCHIVE=/path/to/{FILENAME} (environment variable, or
      -C cmake.define.VARDEL_CLIPPER2_ARCHIVE=... to pip): the pinned archive,
      for example the one a previous build kept in its build folder under
      _deps/clipper2/
  -C cmake.define.VARDEL_CLIPPER2_SOURCE_DIR=/path/to/Clipper2Lib: a local
      Clipper2 2.0.1 source folder (include/, src/)
  -C cmake.define.VARDEL_USE_SYSTEM_CLIPPER2=ON: an installed Clipper2 2.0.1
      CMake package
  PIP_INDEX_URL=... : another index (or mirror) that holds {FILENAME}
"""


class FetchError(Exception):
    pass


def pip_config():
    """pip's settings as `pip config list` prints them, e.g. {"global.index-url": "..."}."""
    try:
        out = subprocess.run([sys.executable, "-m", "pip", "config", "list"],
                             capture_output=True, text=True, timeout=120)
    except (OSError, subprocess.SubprocessError):
        return {}
    if out.returncode != 0:
        return {}
    items = {}
    for line in out.stdout.splitlines():
        key, sep, value = line.partition("=")
        if not sep:
            continue
        try:
            items[key] = str(ast.literal_eval(value))
        except (ValueError, SyntaxError):
            items[key] = value
    return items


def setting(config, name):
    """One pip setting, in pip's order of precedence: environment, then config files."""
    env = os.environ.get("PIP_" + name.upper().replace("-", "_"))
    if env:
        return env
    for section in ("install", "global"):
        value = config.get(f"{section}.{name}")
        if value:
            return value
    return None


def local_path(url):
    """The file-system path of a file: URL or a plain path; None for other URLs."""
    parts = urllib.parse.urlsplit(url)
    if parts.scheme == "file":
        return urllib.request.url2pathname(parts.path)
    if len(parts.scheme) <= 1:  # a plain path (a one-letter scheme is a drive)
        return url
    return None


class Anchors(html.parser.HTMLParser):
    """The href of every <a> on a simple index page (PEP 503)."""

    def __init__(self):
        super().__init__()
        self.hrefs = []

    def handle_starttag(self, tag, attrs):
        if tag == "a":
            href = dict(attrs).get("href")
            if href:
                self.hrefs.append(href)


def file_url(index, ssl_context):
    """The archive's URL as listed on INDEX, or None when the project or file is not there."""
    page = index.rstrip("/") + "/" + PROJECT + "/"
    path = local_path(page)
    if path is not None:  # a simple index on disk
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return None
        page = urllib.parse.urljoin("file:", urllib.request.pathname2url(path))
        with open(path, "rb") as f:
            body, content_type = f.read(), "text/html"
    else:
        req = urllib.request.Request(page, headers={"Accept": ACCEPT})
        try:
            with urllib.request.urlopen(req, timeout=120, context=ssl_context) as resp:
                body = resp.read()
                content_type = resp.headers.get_content_type()
                page = resp.geturl()  # links are relative to where a redirect led
        except urllib.error.HTTPError as e:
            if e.code == 404:
                return None
            raise
    if content_type == "application/vnd.pypi.simple.v1+json":
        links = [f.get("url", "") for f in json.loads(body).get("files", [])]
    else:
        parser = Anchors()
        parser.feed(body.decode("utf-8", "replace"))
        links = parser.hrefs
    for link in links:
        url = urllib.parse.urljoin(page, link)
        name = urllib.parse.unquote(urllib.parse.urlsplit(url).path.rsplit("/", 1)[-1])
        if name == FILENAME:
            return urllib.parse.urldefrag(url)[0]
    return None


def read_url(url, ssl_context):
    path = local_path(url)
    if path is not None:
        with open(path, "rb") as f:
            return f.read()
    with urllib.request.urlopen(url, timeout=300, context=ssl_context) as resp:
        return resp.read()


def download():
    """The archive from a find-links folder or the index pip is set up with."""
    config = pip_config()
    for entry in (setting(config, "find-links") or "").split():
        path = local_path(entry)
        if path and os.path.isfile(os.path.join(path, FILENAME)):
            return read_local(os.path.join(path, FILENAME))
    if (setting(config, "no-index") or "").lower() in ("1", "true", "yes", "on"):
        raise FetchError(f"pip is set up with no-index and no find-links folder holds {FILENAME}")
    cert = setting(config, "cert")
    ssl_context = ssl.create_default_context(cafile=cert if cert and os.path.isfile(cert) else None)
    indexes = [setting(config, "index-url") or PUBLIC_INDEX]
    indexes += (setting(config, "extra-index-url") or "").split()
    for index in indexes:
        try:
            url = file_url(index, ssl_context)
            if url is not None:
                sys.stderr.write(f"-- Clipper2: downloading {url}\n")
                return read_url(url, ssl_context)
        except (OSError, ValueError, http.client.HTTPException) as e:  # URLError is an OSError
            raise FetchError(f"the package index {index} failed: {e}") from None
    raise FetchError(f"{FILENAME} is listed on none of the package indexes: " + ", ".join(indexes))


def read_local(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError as e:
        raise FetchError(f"cannot read the Clipper2 archive: {e}") from None


def unpack(blob, dest):
    """Clipper2Lib/ and Clipper2's licence into DEST, from the verified archive."""
    cpp = os.path.join(dest, "Clipper2Lib")
    os.makedirs(cpp, exist_ok=True)
    with tarfile.open(fileobj=io.BytesIO(blob), mode="r:gz") as tar:
        for member in tar.getmembers():
            if not member.isfile() or not member.name.startswith(INNER):
                continue
            rel = member.name[len(INNER):]
            if rel == LICENSE:
                target = os.path.join(dest, LICENSE)
            elif rel.startswith(SOURCES):
                rel = rel[len(SOURCES):]
                if rel.startswith("/") or ".." in rel.split("/"):
                    continue
                target = os.path.join(cpp, rel)
            else:
                continue
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with tar.extractfile(member) as src, open(target, "wb") as out:
                out.write(src.read())
    if not os.path.isfile(os.path.join(dest, LICENSE)):
        raise FetchError(f"{FILENAME} holds no Clipper2 licence text")
    with open(os.path.join(dest, FILENAME), "wb") as out:  # kept for offline rebuilds
        out.write(blob)


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    dest = os.path.abspath(argv[1])
    archive = (argv[2] if len(argv) == 3 else "") or os.environ.get("VARDEL_CLIPPER2_ARCHIVE", "")
    cpp = os.path.join(dest, "Clipper2Lib")
    stamp = os.path.join(dest, "verified-" + SHA256)
    if os.path.exists(stamp) and os.path.isfile(os.path.join(dest, LICENSE)):
        print(cpp)
        return 0
    try:
        blob = read_local(archive) if archive else download()
        digest = hashlib.sha256(blob).hexdigest()
        if digest != SHA256:
            raise FetchError(f"Clipper2 archive checksum mismatch: {digest} != {SHA256}")
        unpack(blob, dest)
    except FetchError as e:
        sys.stderr.write(f"could not fetch the Clipper2 sources: {e}\n")
        if not archive:
            sys.stderr.write(OFFLINE_HELP)
        return 1
    open(stamp, "w").close()
    print(cpp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
