#!/usr/bin/env bash
# Many callers at once of the board's greeting: sshd from Debian on 127.0.0.1, on a free port,
# with a host key of its own and the example configuration of packaging/examples (its user
# made the one running this, the intro the build's), and N callers at once, each an `ssh -tt`
# on a pseudo-terminal that bench/callers reads as a terminal would. Each caller presses Esc
# once it has had 30 s of the intro. It reports CPU and memory per caller, the frames each
# caller received per second and how the sessions ended; it never fails. Run by hand, it is
# not part of the tests (as root, or as the user the callers log in as):
#
#   bash bench/callers.sh [N ...]   (default: 10 50 100; BUILD_DIR=build)
set -u

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 50 100)

for program in /usr/sbin/sshd /usr/bin/ssh /usr/bin/ssh-keygen; do
  if [ ! -x "$program" ]; then
    echo "callers.sh: $program is not installed (Debian: openssh-server, openssh-client)"
    exit 0
  fi
done

work=$(mktemp -d)
sshd_pid=
cleanup() {
  if [ -n "$sshd_pid" ]; then
    kill "$sshd_pid" 2>/dev/null
    wait "$sshd_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT

if ! { cmake -S "$root" -B "$build" && cmake --build "$build" -j"$(nproc)" \
  --target adintro adintro-callers; } >"$work/build.log" 2>&1; then
  cat "$work/build.log" >&2
  echo "callers.sh: the build failed"
  exit 0
fi

ssh-keygen -q -t ed25519 -N '' -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -f "$work/caller_key"
cp "$work/caller_key.pub" "$work/authorized_keys"
user=$(id -un)

# The intro through a script that leaves its exit code for the board, which ends the session
# with it: the forced command's shell becomes the board (exec), so the board's process is the
# script's parent.
cat >"$work/intro" <<EOF
#!/bin/sh
$build/adintro
echo \$? > $work/exit.\$PPID
EOF
cat >"$work/board" <<EOF
#!/bin/sh
code=\$(cat $work/exit.\$\$ 2>/dev/null || echo 125)
rm -f $work/exit.\$\$
exit \$code
EOF
chmod 755 "$work/intro" "$work/board"
sed -e "s|^Match User bbs\$|Match User $user|" \
  -e "s|/usr/bin/adintro;|$work/intro;|" \
  -e "s|/usr/local/bin/board|$work/board|" \
  "$root/packaging/examples/adintro-greeting.conf" >"$work/greeting.conf"

port=
for candidate in $(shuf -i 20000-60000 -n 50); do
  if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
    port=$candidate
    break
  fi
done
largest=0
for n in "${counts[@]}"; do [ "$n" -gt "$largest" ] && largest=$n; done
# Every caller's handshake at once: sshd's limit on connections not yet logged in is raised.
cat >"$work/sshd_config" <<EOF
Include $work/greeting.conf
Port $port
ListenAddress 127.0.0.1
HostKey $work/host_key
PidFile none
AuthorizedKeysFile $work/authorized_keys
StrictModes no
UsePAM no
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
MaxStartups $((largest + 10))
EOF
[ "$(id -u)" -ne 0 ] || mkdir -p /run/sshd
if ! /usr/sbin/sshd -t -f "$work/sshd_config" 2>"$work/sshd.log"; then
  echo "callers.sh: sshd refuses the configuration: $(cat "$work/sshd.log")"
  exit 0
fi
/usr/sbin/sshd -D -e -f "$work/sshd_config" 2>"$work/sshd.log" &
sshd_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done
echo "[127.0.0.1]:$port $(cat "$work/host_key.pub")" >"$work/known_hosts"

echo "machine: $(nproc) cores,$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2)," \
  "Linux $(uname -r); adintro $(git -C "$root" rev-parse --short HEAD 2>/dev/null);" \
  "$(/usr/sbin/sshd -V 2>&1 | head -1)"
# A SYN that finds the listening queue full is dropped, and the client tries again 1, 3, 7,
# 15 s later: the kernel counts them for the whole machine.
listen_overflows() {
  nstat -az TcpExtListenOverflows 2>/dev/null | awk '/ListenOverflows/ { print $2 }' | grep . ||
    echo 0
}
for n in "${counts[@]}"; do
  echo
  echo "== $n callers; load before: $(uptime | sed 's/.*load average: //')"
  overflows_before=$(listen_overflows)
  "$build/adintro-callers" "$n" "$port" "$user" "$work/caller_key" "$work/known_hosts" \
    "$sshd_pid" "$build/adintro"
  echo "load after: $(uptime | sed 's/.*load average: //');" \
    "connections the kernel dropped as sshd's listening queue was full (the machine's):" \
    "$(($(listen_overflows) - overflows_before))"
  sleep 2 # the sessions' last processes go
done
echo
# Without a utmp entry for the session (UsePAM no), every logout says that it found none.
grep -iE "error|fatal|refused|drop" "$work/sshd.log" | grep -v "syslogin_perform_logout" \
  >"$work/problems"
echo "sshd's log: $(wc -l <"$work/problems") lines of errors, refusals or drops"
sort "$work/problems" | uniq -c | sort -rn | head -5
