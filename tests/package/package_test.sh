#!/usr/bin/env bash
# Builds the two Debian packages from a build tree with cpack, checks their control fields
# and file lists, unpacks them into a temporary root and runs both binaries from there.
# Usage: package_test.sh BUILD_DIR VERSION MULTIARCH
set -euo pipefail
build=$1 version=$2 multiarch=$3

work=$(mktemp -d /tmp/erp-package.XXXXXX)
server_pid=""
cleanup() {
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
expect_equal() { [ "$2" = "$3" ] || fail "$1: expected \"$3\", got \"$2\""; }
expect_contains() { case "$2" in *"$3"*) ;; *) fail "$1: \"$3\" not in \"$2\"" ;; esac; }

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  exit 1
fi
desktop_deb=$(echo "$work"/out/erp-desktop_*.deb)
server_deb=$(echo "$work"/out/erp-appserver_*.deb)
arch=$(dpkg --print-architecture)

# --- control fields
for deb in "$desktop_deb" "$server_deb"; do
  name=$(basename "$deb"); name=${name%%_*}
  expect_equal "$name Package" "$(dpkg-deb -f "$deb" Package)" "$name"
  expect_equal "$name Version" "$(dpkg-deb -f "$deb" Version)" "$version-1"
  expect_equal "$name Architecture" "$(dpkg-deb -f "$deb" Architecture)" "$arch"
  depends=$(dpkg-deb -f "$deb" Depends)
  # computed from the binaries, plus the database driver Qt loads at run time
  for dependency in "libqt6core6 (>=" "libqt6sql6 (>=" "libc6 (>=" libqt6sql6-sqlite; do
    expect_contains "$name Depends" "$depends" "$dependency"
  done
  expect_contains "$name Description" "$(dpkg-deb -f "$deb" Description)" \
    "Retirada para Produto Acabado"
done
expect_contains "erp-desktop Depends" "$(dpkg-deb -f "$desktop_deb" Depends)" "libqt6widgets6 (>="
expect_contains "erp-appserver Depends" "$(dpkg-deb -f "$server_deb" Depends)" libqt6sql6-psql
expect_equal "erp-appserver conffiles" "$(dpkg-deb -I "$server_deb" conffiles)" \
  /etc/erp-retirada/erp-appserver.conf
for script in postinst prerm postrm; do
  dpkg-deb -I "$server_deb" "$script" >/dev/null || fail "erp-appserver has no $script"
done

# --- file lists: what each package must hold, and nothing outside its own places
files() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./|/|' | sort; }
check_files() {
  local deb=$1 allowed=$2
  shift 2
  local list
  list=$(files "$deb")
  for required in "$@"; do
    grep -qxF "$required" <<<"$list" || fail "$(basename "$deb") lacks $required"
  done
  local stray
  stray=$(grep -vE "$allowed" <<<"$list" || true)
  [ -z "$stray" ] || fail "$(basename "$deb") holds files out of place: $stray"
}
desktop_lib=/usr/lib/$multiarch/erp-retirada
check_files "$desktop_deb" \
  "^(/usr/bin/erp-(desktop|report)|$desktop_lib/[^/]+\.so|/usr/share/erp-retirada/.+|/usr/share/applications/erp-desktop\.desktop|/usr/share/icons/hicolor/(scalable|48x48)/apps/erp-retirada\.(svg|png))$" \
  /usr/bin/erp-desktop /usr/bin/erp-report "$desktop_lib/libEst59000.so" \
  /usr/share/erp-retirada/reports/EST592.json /usr/share/applications/erp-desktop.desktop \
  /usr/share/icons/hicolor/scalable/apps/erp-retirada.svg \
  /usr/share/icons/hicolor/48x48/apps/erp-retirada.png
check_files "$server_deb" \
  "^(/usr/bin/erp-appserver|/usr/lib/$multiarch/erp-appserver/[^/]+\.so|/usr/lib/systemd/system/erp-appserver\.service|/usr/lib/sysusers\.d/erp-appserver\.conf|/etc/erp-retirada/erp-appserver\.conf)$" \
  /usr/bin/erp-appserver /usr/lib/systemd/system/erp-appserver.service \
  /usr/lib/sysusers.d/erp-appserver.conf /etc/erp-retirada/erp-appserver.conf

# --- unpacked into a root of its own
root=$work/root
dpkg-deb -x "$desktop_deb" "$root"
dpkg-deb -x "$server_deb" "$root"
for binary in erp-desktop erp-appserver; do
  expect_equal "$binary --version" "$("$root/usr/bin/$binary" --version)" "$binary $version"
done

# the report tool finds the packaged definitions from where it was unpacked
expect_contains "erp-report EST592 --help" \
  "$(env -u ERP_REPORTS_DIR "$root/usr/bin/erp-report" EST592 --help)" P_CDFILIAL

entry=$root/usr/share/applications/erp-desktop.desktop
for line in "Name=Retirada para Produto Acabado" "Exec=erp-desktop" "Icon=erp-retirada" \
  "Categories=Office;"; do
  grep -qxF "$line" "$entry" || fail "desktop entry lacks $line"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses the entry"
fi
# a PNG's header holds its width and height as 32-bit numbers from byte 16 on
expect_equal "icon size" \
  "$(od -An -tu1 -j16 -N8 "$root/usr/share/icons/hicolor/48x48/apps/erp-retirada.png" | xargs)" \
  "0 0 0 48 0 0 0 48"

# --- the server from a configuration file like the packaged one, on a fresh database
config=$work/erp-appserver.conf
sed -e "s|^database=.*|database=sqlite:$work/state/erp.sqlite|" -e "s|^listen=.*|listen=127.0.0.1:0|" \
  "$root/etc/erp-retirada/erp-appserver.conf" >"$config"
grep -qx "database=sqlite:$work/state/erp.sqlite" "$config" || fail "packaged config has no database line"
mkdir -p "$work/state"
"$root/usr/bin/erp-appserver" --config "$config" >"$work/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 100); do
  port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/server.log")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  cat "$work/server.log" >&2
  fail "the server did not start from its configuration file"
else
  login() {
    curl -s -o "$work/login.json" -w '%{http_code}' -H 'Content-Type: application/json' \
      --data "{\"operator\":\"$1\",\"password\":\"$2\"}" "http://127.0.0.1:$port/v1/login"
  }
  password='Primeira-Senha-7'
  # no demonstration operators: the fresh database has the schema only
  for operator in ADMIN ESTOQUE; do
    expect_equal "login of $operator before any operator exists" "$(login $operator "$password")" 401
  done
  answer=$(printf '%s\n' "$password" |
    "$root/usr/bin/erp-appserver" --config "$config" --set-password ADMIN)
  expect_contains "first --set-password" "$answer" "Operador ADMIN criado com acesso total."
  expect_equal "login of the first operator" "$(login ADMIN "$password")" 200
  expect_contains "login answer" "$(cat "$work/login.json")" '"token":"'
  expect_equal "login with a wrong password" "$(login ADMIN wrong)" 401
  answer=$(printf '%s\n' "$password" |
    "$root/usr/bin/erp-appserver" --config "$config" --set-password ESTOQUE 2>&1 || true)
  expect_contains "--set-password of a second, unknown operator" "$answer" \
    "Operador ESTOQUE não cadastrado."
  kill "$server_pid"
  wait "$server_pid" || true
  server_pid=""
fi

# --- the desktop on its embedded default, as the menu entry starts it
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
if ! HOME=$work/home XDG_RUNTIME_DIR=$work/runtime XDG_DATA_HOME=$work/home/data \
  QT_QPA_PLATFORM=offscreen "$root/usr/bin/erp-desktop" --screenshot "$work/desktop.png" \
  2>"$work/desktop.log"; then
  fail "the desktop's screenshot run failed: $(cat "$work/desktop.log")"
fi
[ "$(head -c 4 "$work/desktop.png" 2>/dev/null | od -An -c | xargs)" = "211 P N G" ] ||
  fail "the desktop wrote no PNG picture"
! grep -q "módulo" "$work/desktop.log" || fail "the desktop did not load its module: $(cat "$work/desktop.log")"

# --- the service unit, with its command pointing into the unpacked root
if command -v systemd-analyze >/dev/null; then
  sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" \
    "$root/usr/lib/systemd/system/erp-appserver.service" >"$work/erp-appserver.service"
  systemd-analyze verify "$work/erp-appserver.service" || fail "systemd-analyze verify refuses the unit"
fi
if command -v systemd-sysusers >/dev/null; then
  systemd-sysusers --root="$root" "$root/usr/lib/sysusers.d/erp-appserver.conf" >/dev/null 2>&1 ||
    fail "systemd-sysusers refuses the user file"
  grep -q '^erp-appserver:x:[0-9]*:[0-9]*:.*:/var/lib/erp-retirada:' "$root/etc/passwd" ||
    fail "the service user is not made with its home in the state folder"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "packages erp-desktop and erp-appserver $version: every check passed"
