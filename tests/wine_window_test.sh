#!/bin/sh
# hdrvue.exe in Wine's own console window, on an X server of its own: a
# console with scrollback, as Windows' is, set up as Windows sets it up
# (buffer 120 x 9001, window 30 rows, light grey on black). The cells are
# read by console_cells.exe attached to the program's console, which also
# scrolls the view back as the scroll bar does; keys come through X, to a
# Wine desktop of the test's own. Needs WINEPREFIX set up for tests, Xvfb,
# openbox, xdotool and wmctrl.
#   wine_window_test.sh HDRVUE_EXE CONSOLE_CELLS_EXE WINE_LOADER CONSOLE_LAUNCH_EXE
# WINE_LOADER is Wine's loader of the programs' width.
set -eu
exe=$1
cells_exe=$2
wine=$3
launch_exe=$4
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
xvfb=
openbox=
export LANG=C.UTF-8 LC_ALL=C.UTF-8
cleanup() {
  [ -z "$openbox" ] || kill "$openbox" 2>/dev/null || true
  # Windows still open lose their display and end with it.
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  wait
  rm -rf "$work"
}
trap cleanup EXIT
sh "$source/samples/make_samples.sh" "$work"
cp "$exe" "$work/hdrvue.exe"
cp "$cells_exe" "$work/console_cells.exe"
cp "$launch_exe" "$work/console_launch.exe"
cd "$work"
failures=0
run=0
desktop=
# The closing screen's credit line on Windows: it sends the reader to README.txt.
credit="hdrvue authors -- see README.txt"

# Waits up to 20 s for COMMAND to succeed.
wait_for() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display 2>/dev/null &
xvfb=$!
wait_for grep -q . display || { echo "wine window: Xvfb did not start"; exit 1; }
display=:$(cat display)
DISPLAY=$display openbox --sm-disable >/dev/null 2>&1 &
openbox=$!
wait_for env DISPLAY="$display" wmctrl -m >/dev/null 2>&1 || { echo "wine window: no window manager"; exit 1; }

# The console as Windows makes it: ScreenBufferSize and WindowSize are
# rows << 16 | columns; colour 07 (Wine's own 0f has the bright bit on).
for setting in ScreenBufferSize:0x23290078 WindowSize:0x001E0078 ScreenColors:0x07; do
  "$wine" reg add 'HKCU\Console' /v "${setting%%:*}" /t REG_DWORD /d "${setting#*:}" /f \
    </dev/null >/dev/null 2>&1
done

# Opens a console window running COMMAND...; the file status appears when
# it has closed. The window opens on a Wine desktop of its own: the prefix's
# own desktop was made without a display and can show no window.
# A desktop that is already there would take the program and let explorer
# end at once: each window gets a new one.
window() {
  rm -f status
  run=$((run + 1))
  desktop=hdrvue-window-$$-$run
  (DISPLAY=$display "$wine" explorer "/desktop=$desktop,1100x620" wineconsole "$@" \
     </dev/null >/dev/null 2>&1; echo $? > status) &
}
# Writes a console's cells to FILE: cells PROGRAM FILE (console_cells.exe).
cells() { "$wine" console_cells.exe "$1" </dev/null > "$2" 2>/dev/null; }
running() { "$wine" console_cells.exe "$1" running </dev/null >/dev/null 2>&1; }
ended() { ! running "$1"; }
exited() { [ -s status ]; }
# Reads the cells of PROGRAM into FILE until they hold TEXT.
cells_with() {
  wait_for sh -c '"$0" console_cells.exe "$1" </dev/null > "$2" 2>/dev/null && grep -qF -- "$3" "$2"' \
    "$wine" "$1" "$2" "$3"
}
text() { sed -n "s/^$2|\(.*\)|\$/\1/p" "$1"; }       # text FILE ROW
attributes() { sed -n "s/^$2@//p" "$1"; }             # attributes FILE ROW
window_of() { sed -n 's/^window //p' "$1"; }          # LEFT TOP RIGHT BOTTOM
top_of() { window_of "$1" | cut -d' ' -f2; }
bottom_of() { window_of "$1" | cut -d' ' -f4; }
rows_above() { awk -F'[|@]' -v top="$2" '$1 ~ /^[0-9]+$/ && $1 + 0 < top' "$1"; }
# True when the rows FIRST..LAST of FILE are blank but for those named.
blank_but() {
  awk -F'|' -v first="$2" -v last="$3" -v keep="$4" '
    BEGIN { split(keep, k, ","); for (i in k) skip[k[i]] = 1 }
    /^[0-9]+\|/ && $1 + 0 >= first && $1 + 0 <= last && !($1 in skip) && $2 != "" { bad = 1 }
    END { exit bad }' "$1"
}
# Sends KEY (xdotool's name) to the console window, through the desktop
# that holds it, once PROGRAM has begun a key wait, which drops what was
# typed before it began: console_cells.exe puts an event that is no key
# press into the console's input and sees it taken, which only a key wait
# does. A key that does not arrive shows in the waits that follow.
#   press PROGRAM KEY
press() {
  "$wine" console_cells.exe "$1" waiting </dev/null >/dev/null 2>&1 || fail "$1 began no key wait for $2"
  w=$(DISPLAY=$display xdotool search --onlyvisible --name "^$desktop " 2>/dev/null | head -1)
  [ -n "$w" ] || return 0
  DISPLAY=$display timeout 10 xdotool windowactivate --sync "$w" key "$2" 2>/dev/null || true
}
# Scrolls the view of PROGRAM's console ROWS rows back, as the mouse wheel
# or the scroll bar does.
scroll_back() { "$wine" console_cells.exe "$1" scroll "$2" </dev/null >/dev/null 2>&1; }
scrolled_above() { cells "$1" now.txt && [ "$(top_of now.txt)" -lt "$2" ]; }
fail() {
  echo "FAIL: $1"
  failures=$((failures + 1))
}
show() { echo "--- $1:"; grep '|' "$1" | grep -v '^[0-9]*||$' || true; }
# closing_lines_in_40_columns FILE TOP WHERE: the closing lines of a window
# 40 x 20 whose first row is TOP stand at columns 22 and 9 of its rows 10
# and 11, and nothing else is in it; WHERE names the window in a failure.
closing_lines_in_40_columns() {
  [ "$(text "$1" $(($2 + 9)))" = "                     A Little Utility by" ] || fail "the title in $3"
  [ "$(text "$1" $(($2 + 10)))" = "        $credit" ] || fail "the credit line in $3"
  blank_but "$1" "$2" "$(($2 + 19))" "$(($2 + 9)),$(($2 + 10))" || fail "$3 holds more than the two lines"
}

# Earlier output has scrolled the window down the buffer; the report, the
# closing lines and the final clear stay in that window, also when the user
# scrolls back through the history while a key wait goes on.
printf '@echo off\r\nfor /L %%%%i in (1,1,60) do echo filler %%%%i\r\nhdrvue.exe orders.dbf\r\necho status %%errorlevel%%\r\nconsole_cells.exe pause\r\n' > history.bat
window cmd /c history.bat
if cells_with hdrvue.exe report.txt "Dialect             : FoxBase+"; then
  top=$(top_of report.txt)
  bottom=$(bottom_of report.txt)
  [ "$(sed -n 's/^buffer //p' report.txt)" = "120 9001" ] || fail "the console is not 120 x 9001"
  [ "$((bottom - top))" = 29 ] || fail "the window is not 30 rows"
  [ "$top" -ge 30 ] || fail "the earlier output did not scroll the window (top row $top)"
  [ -z "$(text report.txt "$top")" ] || fail "the report does not start on a cleared window"
  [ "$(text report.txt $((top + 1)))" = "Date of last update : March 7, 2024" ] || fail "row 2 of the report"
  [ "$(text report.txt $((top + 13)))" = "Dialect             : FoxBase+" ] || fail "row 14 of the report"
  [ "$(text report.txt $((top - 1)))" = "filler $top" ] || fail "the history above the window"
  rows_above report.txt "$top" > history.txt

  scroll_back hdrvue.exe 15 && scrolled_above hdrvue.exe "$top" || fail "the view did not scroll back"
  press hdrvue.exe x
  if cells_with hdrvue.exe closing.txt "A Little Utility by"; then
    [ "$(window_of closing.txt)" = "$(window_of report.txt)" ] || fail "the closing screen is not in the first window ($(window_of closing.txt))"
    [ "$(text closing.txt $((top + 9)))" = "                              A Little Utility by" ] || fail "row 10 of the closing screen"
    [ "$(text closing.txt $((top + 10)))" = "                       $credit" ] || fail "row 11 of the closing screen"
    blank_but closing.txt "$top" "$bottom" "$((top + 9)),$((top + 10))" || fail "the closing screen holds more than its two lines"
    rows_above closing.txt "$top" | cmp -s - history.txt || fail "the closing screen changed the history"
    [ "$failures" = 0 ] || show closing.txt

    scroll_back hdrvue.exe 12 && scrolled_above hdrvue.exe "$top" || fail "the view did not scroll back at the closing screen"
    press hdrvue.exe x
    if wait_for ended hdrvue.exe && cells_with console_cells.exe after.txt "status "; then
      [ "$(window_of after.txt)" = "$(window_of report.txt)" ] || fail "the final clear is not in the first window ($(window_of after.txt))"
      [ "$(text after.txt "$top")" = "status 0" ] || fail "the prompt does not follow at the window's top row"
      blank_but after.txt "$((top + 1))" "$bottom" "" || fail "the window is not cleared at the end"
      rows_above after.txt "$top" | cmp -s - history.txt || fail "the final clear changed the history"
      [ "$failures" = 0 ] || show after.txt
    else
      fail "the closing screen did not end"
    fi
  else
    fail "no closing screen"; show report.txt
  fi
  press console_cells.exe x
  wait_for exited || fail "the window did not close"
else
  fail "no report in the window"; show report.txt
fi

# The usage text in bold: the cells of HDRVUE and filename.ext bright, the
# others in the colour found; no escape character in any cell; the colour
# found given back for what follows. The same with standard output sent to
# a file, where the text comes to the window on standard error, and the
# file gets what it got before.
for to_file in no yes; do
  redirect=
  [ "$to_file" = no ] || redirect=" > usage_out.txt"
  printf '@echo off\r\nhdrvue.exe%s\r\necho.\r\necho status %%errorlevel%%\r\nconsole_cells.exe pause\r\n' "$redirect" > usage.bat
  window cmd /c usage.bat
  if cells_with console_cells.exe usage.txt "status "; then
    [ "$(text usage.txt 1)" = 'Usage - C:\>HDRVUE [d:\][path\]filename.ext' ] || fail "the usage line$redirect"
    [ "$(attributes usage.txt 1)" = "07*12 0f*6 07*13 0f*12 07*77" ] || fail "the usage line's bold cells$redirect: $(attributes usage.txt 1)"
    [ "$(text usage.txt 7)" = "information about the index file." ] || fail "the end of the usage text$redirect"
    [ "$(text usage.txt 8)" = "status 1" ] || fail "status $(text usage.txt 8) for the usage text$redirect"
    for row in 0 2 3 4 5 6 7; do
      [ "$(attributes usage.txt $row)" = "07*120" ] || fail "row $row of the usage text$redirect is not in the colour found"
    done
    [ "$(attributes usage.txt 8)" = "07*120" ] || fail "the colour found is not given back after the usage text$redirect"
    ! grep -q "$(printf '\033')" usage.txt || fail "an escape character in the cells$redirect"
    if [ "$to_file" = yes ]; then
      printf '\r\nUsage - C:\\>\033[1mHDRVUE\033[0m' > usage_head.txt
      head -c 28 usage_out.txt | cmp -s - usage_head.txt ||
        { fail "the file does not get the usage text as before"; od -c usage_out.txt | head -3; }
    fi
    [ "$failures" = 0 ] || show usage.txt
    press console_cells.exe x
    wait_for exited || fail "the usage window did not close"
  else
    fail "no usage text in the window$redirect"; show usage.txt
  fi
done

# A window narrower than its buffer, after earlier output: the closing
# lines stand whole in the visible window, each moved left only as far as
# it must (the window is 40 x 20: columns 22 and 9; Wine's window has at
# least 20 rows, the tmux console test moves the rows).
"$wine" reg add 'HKCU\Console' /v WindowSize /t REG_DWORD /d 0x00140028 /f </dev/null >/dev/null 2>&1
window cmd /c history.bat
if cells_with hdrvue.exe small.txt "Dialect             : FoxBase+"; then
  top=$(top_of small.txt)
  [ "$(window_of small.txt)" = "0 $top 39 $((top + 19))" ] || fail "the window is not 40 x 20: $(window_of small.txt)"
  press hdrvue.exe x
  if cells_with hdrvue.exe small.txt "A Little Utility by"; then
    closing_lines_in_40_columns small.txt "$top" "a narrow window"
    [ "$failures" = 0 ] || show small.txt
  else
    fail "no closing screen in a narrow window"; show small.txt
  fi
  press hdrvue.exe x
  wait_for ended hdrvue.exe || fail "the closing screen in a narrow window did not end"
  press console_cells.exe x
  wait_for exited || fail "the narrow window did not close"
else
  fail "no report in a narrow window"; show small.txt
fi
"$wine" reg add 'HKCU\Console' /v WindowSize /t REG_DWORD /d 0x001E0078 /f </dev/null >/dev/null 2>&1

# Alone on its console, as after a double-click: an error message waits for a key.
# (Its status does not come back through the desktop; the tmux console test
# checks it.)
# Reading the cells attaches a process to the console, so the program must
# first have decided whether it is alone: read only once it has gone on
# running.
window hdrvue.exe missing.dbf
if wait_for running hdrvue.exe; then
  sleep 2
  if exited; then
    fail "an error message alone on its console did not wait"
  else
    cells hdrvue.exe message.txt || true
    grep -qF "|MISSING.DBF was not found, please check the filename.|" message.txt || { fail "no not-found message"; show message.txt; }
    press hdrvue.exe x
    wait_for exited || fail "a key did not end the error message's wait"
  fi
else
  fail "the error message did not start"
fi

# The window resized during each wait, as a user drags its edge: the report
# and the closing lines are drawn again for the new size (in 30 columns the
# report's first line runs on to the next row; in 40 the lines each move
# left only as far as they must, to columns 22 and 9). A key pressed right
# after a resize ends the wait.
window cmd /c history.bat
enter() { "$wine" console_cells.exe hdrvue.exe input "$@" </dev/null >/dev/null 2>&1; }
# resize COLUMNS ROWS [EVENT...]: the EVENTs of Enter come right after.
resize() { "$wine" console_cells.exe hdrvue.exe size "$@" </dev/null >/dev/null 2>&1 || fail "the window was not resized to $1 x $2"; }
if cells_with hdrvue.exe resized.txt "Dialect             : FoxBase+"; then
  top=$(top_of resized.txt)
  "$wine" console_cells.exe hdrvue.exe waiting </dev/null >/dev/null 2>&1 || fail "no key wait before the resize"
  resize 30 24
  if wait_for sh -c '"$0" console_cells.exe hdrvue.exe </dev/null > "$1" 2>/dev/null && grep -q "^$(($2 + 2))| 2024|\$" "$1"' \
       "$wine" resized.txt "$top"; then
    [ "$(window_of resized.txt)" = "0 $top 29 $((top + 23))" ] || fail "the window is not 30 x 24: $(window_of resized.txt)"
    [ -z "$(text resized.txt "$top")" ] || fail "the report drawn again does not start on a cleared window"
    [ "$(text resized.txt $((top + 1)))" = "Date of last update : March 7," ] || fail "the report's first line in 30 columns"
    grep -q "^[0-9]*|Dialect             : FoxBase+|\$" resized.txt || fail "the report's last line in 30 columns"
  else
    fail "the report was not drawn again for a resized window"; show resized.txt
  fi
  "$wine" console_cells.exe hdrvue.exe waiting </dev/null >/dev/null 2>&1 || fail "no key wait after the resize"
  enter down up
  # In 30 columns the closing lines do not fit: they run on from column 30.
  if cells_with hdrvue.exe resized.txt "Utility by"; then
    "$wine" console_cells.exe hdrvue.exe waiting </dev/null >/dev/null 2>&1 || fail "no closing screen's wait before the resize"
    resize 40 20
    if cells_with hdrvue.exe resized.txt "|                     A Little Utility by|"; then
      closing_lines_in_40_columns resized.txt "$top" "a window resized to 40 columns"
      [ "$failures" = 0 ] || show resized.txt
    else
      fail "the closing lines were not drawn again for a resized window"; show resized.txt
    fi
    resize 44 20 down up
    wait_for ended hdrvue.exe || fail "a key right after a resize did not end the closing screen"
  else
    fail "no closing screen after a resize"; show resized.txt
  fi
  press console_cells.exe x
  wait_for exited || fail "the resized window did not close"
else
  fail "no report before a resize"; show resized.txt
fi

# A console whose window is hidden, as WshShell.Run with 0 and PowerShell's
# hidden window style make it, is one nobody sees: the report goes to its
# file and the run ends with no key waited for, as does an error message
# alone on such a console. A minimised window (start /min) is seen, on the
# taskbar: its waits stay, and keys put into its input end them.
# console_launch.exe ends what still runs after 20 s, with status 124.
printf '@echo off\r\nhdrvue.exe orders.dbf > hidden.txt\r\n' > hidden.bat
# launched SHOW SECONDS PROGRAM ARGUMENT...: runs PROGRAM so, in a Wine
# desktop of its own (the prefix's own can show no window), and sets
# launch_status from the file console_launch.exe writes.
launched() {
  run=$((run + 1))
  show=$1 seconds=$2 status_file=launch_status_$run
  shift 2
  DISPLAY=$display "$wine" explorer "/desktop=hdrvue-launch-$$-$run,1100x620" \
    console_launch.exe "$show" "$seconds" "$status_file" "$@" </dev/null >/dev/null 2>&1 || true
  wait_for test -s "$status_file" || true
  launch_status=$(cat "$status_file" 2>/dev/null || echo none)
}
launched hidden 20 cmd /c hidden.bat
[ "$launch_status" = 0 ] || fail "cmd /c with the report sent to a file, in a hidden window: status $launch_status (124: it waited)"
grep -q "^Dialect             : FoxBase+$(printf '\r')\$" hidden.txt || fail "no report in the file from a hidden window"
launched hidden 20 hdrvue.exe missing.dbf
[ "$launch_status" = 1 ] || fail "an error message alone in a hidden window: status $launch_status (124: it waited)"
(launched minimised 40 hdrvue.exe orders.ntx; echo "$launch_status" > minimised_status) &
minimised=$!
if wait_for running hdrvue.exe && "$wine" console_cells.exe hdrvue.exe waiting </dev/null >/dev/null 2>&1; then
  enter down up || fail "no key put into a minimised window"
  "$wine" console_cells.exe hdrvue.exe waiting </dev/null >/dev/null 2>&1 || fail "no closing screen's wait in a minimised window"
  enter down up || fail "no second key put into a minimised window"
else
  fail "no key wait in a minimised window"
fi
wait "$minimised"
[ "$(cat minimised_status 2>/dev/null)" = 0 ] || fail "status $(cat minimised_status 2>/dev/null) after two keys in a minimised window"

if [ "$failures" -ne 0 ]; then
  echo "wine window: $failures failed"
  exit 1
fi
echo "wine window: ok"
