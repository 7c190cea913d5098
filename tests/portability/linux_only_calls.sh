#!/bin/sh
# linux_only_calls.sh NM STRINGS OBJECT_LIST
# Fails when an object named in OBJECT_LIST, other than a *_linux.cpp form, references a call
# that only Linux has or holds a /proc path. The *_linux forms must show both: a scan that
# finds nothing anywhere would prove nothing.
set -u
nm=$1
strings=$2
list=$3

linux_only='^(pipe2|accept4|renameat2|unshare|sync_file_range|syncfs|statx|copy_file_range|posix_spawn_file_actions_addclosefrom_np|inotify_.*|epoll_.*|eventfd|signalfd|timerfd_.*|memfd_create)$'

checked=0
linux_forms_calls=0
linux_forms_proc=0
failed=0
while IFS= read -r object; do
  [ -n "$object" ] || continue
  if [ ! -f "$object" ]; then
    echo "missing object: $object"
    failed=1
    continue
  fi
  calls=$("$nm" -P "$object" | cut -d' ' -f1 | grep -E "$linux_only")
  # What the program loads, code included (a short literal may be built from immediates in
  # the code); not the debug information, which names paths of its own.
  proc=$("$strings" -d "$object" | grep '/proc/')
  case "$object" in
    *_linux.cpp.o)
      [ -n "$calls" ] && linux_forms_calls=$((linux_forms_calls + 1))
      [ -n "$proc" ] && linux_forms_proc=$((linux_forms_proc + 1))
      continue
      ;;
  esac
  checked=$((checked + 1))
  if [ -n "$calls" ]; then
    echo "$object calls what only Linux has:" $calls
    failed=1
  fi
  if [ -n "$proc" ]; then
    echo "$object names a /proc path:" $proc
    failed=1
  fi
done < "$list"

if [ "$checked" -eq 0 ] || [ "$linux_forms_calls" -eq 0 ] || [ "$linux_forms_proc" -eq 0 ]; then
  echo "the scan sees nothing: $checked core objects; Linux forms with Linux-only calls:" \
       "$linux_forms_calls, with /proc paths: $linux_forms_proc"
  exit 1
fi
[ "$failed" -eq 0 ] && echo "$checked core objects, none with a Linux-only call"
exit "$failed"
