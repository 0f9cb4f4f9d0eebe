#!/usr/bin/env bash
# ./run --web [--port N] [--host ADDR]: builds the browser version and serves it (default
# http://127.0.0.1:8080/; --host 0.0.0.0 or the machine's address lets a phone on the same network in).
# ./run --web-export DIR: builds it and writes the static site into DIR, for any static web server.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage() { echo "usage: ./run --web [--port N] [--host ADDR] | ./run --web-export DIR" >&2; exit 2; }
mode=$1; shift
host=127.0.0.1 port=8080 dir=""
if [ "$mode" = "--web-export" ]; then
  [ $# -eq 1 ] && [ -n "$1" ] || { echo "run: --web-export needs one folder" >&2; usage; }
  dir=$1
else
  while [ $# -gt 0 ]; do
    case "$1" in
      --port) [ $# -ge 2 ] || usage
              [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -le 65535 ] || { echo "run: --port $2: not a port number" >&2; exit 2; }
              port=$2; shift 2 ;;
      --host) [ $# -ge 2 ] && [ -n "$2" ] || usage; host=$2; shift 2 ;;
      *) echo "run: --web: unknown option $1" >&2; usage ;;
    esac
  done
fi
site=$("$here/scripts/web-build.sh" | tail -1)
if [ -n "$dir" ]; then
  if [ -e "$dir" ] && [ ! -d "$dir" ]; then echo "run: --web-export: $dir is not a folder" >&2; exit 2; fi
  mkdir -p "$dir"
  cp -r "$site/." "$dir/"
  echo "Cashfall's site is in $dir: serve it over HTTPS (or on localhost) for the offline copy and home-screen install."
  exit 0
fi
exec python3 "$here/scripts/web-serve.py" "$site" --host "$host" --port "$port"
