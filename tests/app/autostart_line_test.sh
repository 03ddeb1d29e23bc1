#!/usr/bin/env bash
# `quorvel.exe /autostart on|off` as a script runs it under Wine: the exit
# code, the one line on standard output or error, and no task left behind
# when the check-back fails (Wine 8's scheduler keeps too little of a task;
# the success of the task is tested in core_dialog_test).
#   autostart_line_test.sh wine-run.sh quorvel.exe scratch-dir
set -uo pipefail
run=$1 exe=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$exe" "$scratch/quorvel.exe"
cd "$scratch"
# One Wine session, so that the scheduler's state carries from line to line.
printf '%s\r\n' \
  '@echo off' \
  'quorvel.exe /autostart off >off.out 2>off.err' \
  'echo off %errorlevel% >codes.txt' \
  'quorvel.exe /autostart on >on.out 2>on.err' \
  'echo on %errorlevel% >>codes.txt' \
  'if exist %windir%\system32\tasks\Quorvel echo task left >>codes.txt' \
  'quorvel.exe /autostart sometimes >bad.out 2>bad.err' \
  'echo bad %errorlevel% >>codes.txt' >lines.bat
bash "$run" cmd /c lines.bat >/dev/null 2>&1
fails=0
expect() {  # file, text it must be (code page 936 as the program writes it)
  local want got
  want=$(printf '%s' "$2" | iconv -f utf-8 -t gbk)
  got=$(tr -d '\r' <"$1" 2>/dev/null)
  if [ "$got" != "$want" ]; then
    echo "FAIL $1: '$(printf '%s' "$got" | iconv -f gbk -t utf-8 -c)', wanted '$2'"
    fails=$((fails + 1))
  else
    echo "ok   $1"
  fi
}
expect codes.txt "$(printf 'off 0 \non 1 \nbad 2 ')"
expect off.out '随 Windows 启动: 已关闭: 没有任务 \Quorvel'
expect off.err ''
expect on.out ''
expect on.err '随 Windows 启动: 无法开启: 读回的任务与所建的不符: 任务有 0 个触发器, 不是一个登录时的触发器; 任务已删除'
expect bad.out ''
expect bad.err 'usage: quorvel.exe /autostart on|off'
[ $fails -eq 0 ]
