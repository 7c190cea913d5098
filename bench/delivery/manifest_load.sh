#!/usr/bin/env bash
# A bounded loopback load on the manifest through nginx with the shipped configuration
# (service/deploy/quillmere.conf): a demo release in a fresh data folder, quillmere-service
# behind nginx, a signed-in player's ticket, then wrk with 50 connections for 20 s. Prints wrk's
# report (requests per second, latency percentiles, errors). Not part of scripts/test.sh.
#
#   bench/delivery/manifest_load.sh [BUILD_DIR]   (default build/dev; nginx and wrk from scripts/deps.sh)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build/dev}"
connections=50 seconds=20 threads=4
keys="$build/dev-keys"
tmp="$(mktemp -d /tmp/quillmere-load-XXXXXX)"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$tmp"
}
trap finish EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

echo "owls-at-midnight" | "$here/scripts/demo_release.sh" --build "$build" --data "$tmp/data" --account merlin \
  --no-build >/dev/null

mkfifo "$tmp/service.out"
"$build/quillmere-service" --port 0 --data "$tmp/data" --trusted-proxy 127.0.0.2 ${QUILLMERE_LOAD_SERVICE_ARGS:-} >"$tmp/service.out" \
  2>"$tmp/service.log" &
pids+=($!)
read -r line <"$tmp/service.out"
service_port="${line##*:}"

port="$(free_port)"
sed -e "s|@LISTEN@|127.0.0.1:$port|" -e "s|@SERVER_NAME@|127.0.0.1|" -e "s|@CERT@|$keys/server.pem|" \
    -e "s|@KEY@|$keys/server.key|" -e "s|@DATA@|$tmp/data|" -e "s|@SERVICE@|127.0.0.1:$service_port|" \
    -e "s|@SERVICE_NAME@|localhost|" -e "s|@SERVICE_CA@|$keys/ca.pem|" -e "s|@PROXY_ADDRESS@|127.0.0.2|" \
    "$here/service/deploy/quillmere.conf" >"$tmp/server.conf"
mkdir -p "$tmp/temp"
user=""
[ "$(id -u)" -eq 0 ] && user="user root root;"
cat >"$tmp/nginx.conf" <<CONF
$user
daemon off;
worker_processes 2;
pid $tmp/nginx.pid;
error_log $tmp/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path $tmp/temp/body; proxy_temp_path $tmp/temp/proxy;
  fastcgi_temp_path $tmp/temp/fastcgi; uwsgi_temp_path $tmp/temp/uwsgi; scgi_temp_path $tmp/temp/scgi;
  include $tmp/server.conf;
}
CONF
nginx -p "$tmp" -c "$tmp/nginx.conf" -e "$tmp/error.log" &
pids+=($!)
origin="https://127.0.0.1:$port"
for _ in $(seq 100); do curl -s --cacert "$keys/ca.pem" -o /dev/null "$origin/status" && break; sleep 0.05; done

# A ticket as the launcher gets one: the login form with a PKCE challenge, then the exchange.
verifier="$(openssl rand -hex 32)"
challenge="$(printf %s "$verifier" | openssl dgst -sha256 -binary | base64 | tr '+/' '-_' | tr -d '=')"
state="$(openssl rand -hex 16)"
location="$(curl -s --cacert "$keys/ca.pem" -o /dev/null -D - \
  --data "port=50000&state=$state&code_challenge=$challenge&username=merlin&password=owls-at-midnight" \
  "$origin/login" | tr -d '\r' | sed -n 's/^[Ll]ocation: //p')"
code="$(printf %s "$location" | sed -n 's/.*code=\([0-9a-f]\{64\}\).*/\1/p')"
ticket="$(curl -s --cacert "$keys/ca.pem" -H 'Content-Type: application/json' \
  --data "{\"code\":\"$code\",\"port\":50000,\"verifier\":\"$verifier\"}" "$origin/api/auth/exchange" |
  sed -n 's/.*"ticket":"\([0-9a-f]\{64\}\)".*/\1/p')"
[ -n "$ticket" ] || { echo "manifest_load.sh: no ticket" >&2; exit 1; }
status="$(curl -s --cacert "$keys/ca.pem" -o /dev/null -w '%{http_code}' -H "Authorization: Bearer $ticket" \
  "$origin/releases/macos-arm64.json")"
[ "$status" = 200 ] || { echo "manifest_load.sh: the manifest answered $status" >&2; exit 1; }

echo "GET /releases/macos-arm64.json through nginx: $connections connections, ${seconds} s"
wrk -t "$threads" -c "$connections" -d "${seconds}s" --latency -H "Authorization: Bearer $ticket" \
  "$origin/releases/macos-arm64.json"
