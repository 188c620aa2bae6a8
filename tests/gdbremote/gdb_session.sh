#!/bin/sh
# Runs an example's ROM pair (NAME.e00, NAME.o00 with NAME.sym, in DIR) on romrun --gdb and one
# gdb-multiarch -batch session against it with NAME.elf; prints gdb's output, then romrun's
# error output and its exit status.
#
#   gdb_session.sh ROMRUN DIR NAME GDB-COMMAND-FILE [CTRL-C-AFTER-SECONDS]
#
# In the command file, @PORT@ stands for the port romrun listens on. With a fourth argument gdb
# gets SIGINT that many seconds after it starts, as a user's Ctrl-C. Both programs run under a
# time limit, so a stub that stops answering fails the test instead of hanging it.
set -u
romrun=$1 dir=$2 name=$3 commands=$4 interrupt_after=${5:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# No instruction limit: a loop waiting for Ctrl-C must not end the run first on a fast machine.
timeout 60 "$romrun" --gdb 0 --max-instructions 1000000000000 -s "$dir/$name.sym" --chip-size 32 --ram __H1_org:64K \
    --dump buffer:16 "$dir/$name.e00" "$dir/$name.o00" >"$work/out" 2>"$work/err" &
romrun_pid=$!
port=
for _ in $(seq 50); do
    port=$(sed -n 's/^romrun: waiting for gdb on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/err")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "romrun did not listen"; cat "$work/err"; exit 1; }

sed "s/@PORT@/$port/g" "$commands" >"$work/commands"
# --foreground: timeout passes a signal to gdb alone; otherwise gdb would get the Ctrl-C twice
# (timeout signals its whole process group too), and a second Ctrl-C while the first is pending
# makes gdb give up on the target.
timeout --foreground 60 gdb-multiarch -batch -nx -ex "target remote 127.0.0.1:$port" -x "$work/commands" \
    "$dir/$name.elf" 2>&1 &
gdb_pid=$!
if [ -n "$interrupt_after" ]; then
    sleep "$interrupt_after"
    kill -INT "$gdb_pid"
fi
wait "$gdb_pid"
status=0
wait "$romrun_pid" || status=$?
echo "--- romrun"
cat "$work/err" "$work/out"
echo "romrun status $status"
