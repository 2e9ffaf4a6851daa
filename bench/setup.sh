#!/usr/bin/env bash
# Installs what the benchmark needs beyond node_modules: the two C peers
# (md4c and cmark, linked only into the benchmark program) and the Node.js
# API documentation used as the large real document. Installs nothing that
# is already there.
set -euo pipefail

docs_present() {
  compgen -G '/usr/share/doc/nodejs/api/*.md' >/dev/null
}

missing=()
[ -f /usr/include/md4c-html.h ] || missing+=(libmd4c-dev libmd4c-html0-dev)
[ -f /usr/include/cmark.h ] || missing+=(libcmark-dev)
# The nodejs package of some distributions ships the Markdown sources of its
# API documentation; Debian's own nodejs-doc does otherwise.
docs_present || missing+=(nodejs-doc)

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "bench/setup.sh: missing ${missing[*]}; installing needs root (apt-get install -y ${missing[*]})" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"

if ! docs_present; then
  echo "bench/setup.sh: no Node.js API documentation in /usr/share/doc/nodejs/api/*.md" >&2
  exit 1
fi
