#!/bin/sh
# hdrvue.exe on the Windows console, under Wine in a tmux terminal of
# 80 x 25 (and smaller ones): what the screen shows, the cursor, the key
# waits and what makes one key press (a held key too), Ctrl+C, the
# error messages that wait when the program is alone on its console and those
# shown on it when standard output goes elsewhere, a redirected report's
# line ends, a name outside ASCII, the closing lines in a small console, a
# FIFO that is not opened, a link loop and a reader that has quit. Compares
# what is on the screen, not the bytes Wine writes. Needs WINEPREFIX set up
# for tests.
#   wine_console_test.sh HDRVUE_EXE CONSOLE_KEYS_EXE WINE_LOADER CONSOLE_CELLS_EXE
# WINE_LOADER is Wine's loader of the programs' width.
set -eu
exe=$1
keys_exe=$2
wine=$3
cells_exe=$4
source=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
run=0
socket=hdrvue-wine-$$-0
export LANG=C.UTF-8 LC_ALL=C.UTF-8
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
sh "$source/samples/make_samples.sh" "$work"
cp "$exe" "$work/hdrvue.exe"
cp "$keys_exe" "$work/console_keys.exe"
cp "$cells_exe" "$work/console_cells.exe"
cd "$work"
failures=0

fail() {
  echo "FAIL: $1"
  echo "--- screen:"; screen
  failures=$((failures + 1))
}

# Runs COMMAND in a new terminal of COLUMNS x ROWS (80 x 25 unless given);
# its exit status lands in the file status.
start() {
  rm -f status
  tmux -L "$socket" kill-server 2>/dev/null || true
  run=$((run + 1))
  socket=hdrvue-wine-$$-$run  # a new server each time: an old one may still be going
  tmux -u -L "$socket" new-session -d -x "${2:-80}" -y "${3:-25}" \
    "$1; echo \$? > $work/status; sleep 120"
}
screen() { tmux -L "$socket" capture-pane -p; }
row() { screen | sed -n "${1}p" | sed 's/ *$//'; }
cursor_shown() { [ "$(tmux -L "$socket" display -p '#{cursor_flag}')" = 1 ]; }
keys() { tmux -L "$socket" send-keys "$@"; }
# A key wait drops what was typed before it began. True once PROGRAM
# (hdrvue.exe unless named) has begun one: console_cells.exe puts an event
# that is no key press into the console's input and sees it taken, which
# only a key wait does.
waiting() { "$wine" console_cells.exe "${1:-hdrvue.exe}" waiting </dev/null >/dev/null 2>&1; }
# Sends KEYS once the program waits for a key.
answer() {
  waiting || fail "no key wait began for the keys $*"
  keys "$@"
}
# Sends KEY until the program has ended, for an error message's wait: alone on its
# console the program waits only after it has counted the processes there,
# and console_cells.exe, attached to the console, would be one of them. Each
# try after the first comes when the program has not ended within 2 s.
press_until_exit() {
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    keys "$1"
    for _ in $(seq 20); do
      [ -s status ] && return 0
      sleep 0.1
    done
  done
  return 1
}

# Waits up to 20 s for TEXT on the screen.
wait_text() {
  for _ in $(seq 200); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
wait_exit() {
  for _ in $(seq 200); do
    [ -s status ] && return 0
    sleep 0.1
  done
  return 1
}
# True if the program is still running after a pause.
still_waiting() {
  sleep 0.7
  [ ! -e status ]
}
# Row N with bold or bright runs marked <b> and the others <n>.
styled() {
  esc=$(printf '\033')
  tmux -L "$socket" capture-pane -p -e | sed -n "${1}p" |
    sed -E "s/$esc\[(1|97)m/<b>/g; s/$esc\[[0-9;]*m/<n>/g; s/(<n>)+/<n>/g; s/(<n>)*\$//"
}
usage_line='Usage - C:\>HDRVUE [d:\][path\]filename.ext'
usage_styled='Usage - C:\><b>HDRVUE<n> [d:\][path\]<b>filename.ext'
blank_but() {  # every row blank except the rows named
  screen | awk -v keep="$1" 'BEGIN { split(keep, k, ","); for (i in k) skip[k[i]] = 1 }
    !(NR in skip) && $0 !~ /^ *$/ { bad = 1 } END { exit bad }'
}
# Takes the report's key wait and the closing screen's; WHAT names the case.
finish_run() {
  answer x
  wait_text "A Little Utility by" || fail "no closing screen $1"
  answer x
  wait_exit || fail "did not end $1"
}
# Windows has no man: the credit line sends the reader to README.txt.
credit="hdrvue authors -- see README.txt"

# The report, both waits, the closing screen, the end.
start "$wine hdrvue.exe orders.dbf"
if wait_text "Dialect             : FoxBase+"; then
  [ -z "$(row 1)" ] || fail "the report does not start on a cleared screen"
  [ "$(row 2)" = "Date of last update : March 7, 2024" ] || fail "row 2 of the report"
  [ "$(row 14)" = "Dialect             : FoxBase+" ] || fail "row 14 of the report"
  cursor_shown && fail "the cursor is shown while the report waits"
  still_waiting || fail "the first key wait did not wait"
  answer a
  if wait_text "A Little Utility by"; then
    [ "$(row 10)" = "                              A Little Utility by" ] || fail "row 10 of the closing screen"
    [ "$(row 11)" = "                       $credit" ] || fail "row 11 of the closing screen"
    blank_but 10,11 || fail "the closing screen holds more than its two lines"
    still_waiting || fail "the second key wait did not wait"
    answer Up
    if wait_exit; then
      [ "$(cat status)" = 0 ] || fail "status $(cat status) after the closing screen"
      blank_but "" || fail "the screen is not cleared at the end"
      cursor_shown || fail "the cursor is not shown at the end"
    else
      fail "an arrow key did not end the second wait"
    fi
  else
    fail "a key did not end the first wait"
  fi
else
  fail "no report on the screen"
fi

# After other output has filled and scrolled the console, the report and the
# closing lines still stand where they belong. (Wine's console in a terminal
# keeps no scrollback, so the window never starts below the buffer's top
# here as it does on Windows.)
seq 1 60 | sed 's/$/\r/' > lines.txt
start "$wine cmd /c \"type lines.txt && hdrvue.exe orders.dbf\""
if wait_text "Dialect             : FoxBase+"; then
  [ "$(row 2)" = "Date of last update : March 7, 2024" ] || fail "row 2 of the report after scrolling"
  answer x
  if wait_text "A Little Utility by"; then
    [ "$(row 10)" = "                              A Little Utility by" ] || fail "row 10 after scrolling"
    [ "$(row 11)" = "                       $credit" ] || fail "row 11 after scrolling"
  else
    fail "no closing screen after scrolling"
  fi
  answer x
  wait_exit || fail "did not end after scrolling"
else
  fail "no report after scrolling"
fi

# Modifiers pressed alone, keys let go, mouse and focus events are not a
# key press: the wait goes on through them.
start "$wine cmd /c \"console_keys.exe others && hdrvue.exe orders.ntx\""
if wait_text "Index Expression : ORDERS->CUSTOMER"; then
  still_waiting || fail "a modifier alone, a key let go or a mouse event ended the wait"
  finish_run "after the other events"
else
  fail "no report after the other events"
fi

# Keys typed before a wait begins are no answer to it: two presses of Enter
# already in the input when the program starts end neither wait.
start "$wine cmd /c \"console_keys.exe typed && hdrvue.exe orders.ntx\""
if wait_text "Index Expression : ORDERS->CUSTOMER"; then
  still_waiting || fail "keys typed before the wait ended it"
  finish_run "after keys typed before the wait"
else
  fail "no report after keys typed before the wait (did both waits take them?)"
fi

# All that arrives within 50 ms of a key-down is that one key press: a
# pasted phrase ends the first wait only, an arrow the second.
start "$wine hdrvue.exe orders.ntx"
if wait_text "Index Expression : ORDERS->CUSTOMER"; then
  answer -l 'pasted words'
  if wait_text "A Little Utility by"; then
    still_waiting || fail "a paste ended both waits"
    answer Up
    wait_exit || fail "an arrow did not end the second wait"
    [ "$(cat status)" = 0 ] || fail "status $(cat status) after a paste and an arrow"
  else
    fail "a paste did not end the first wait"
  fi
else
  fail "no report for the paste"
fi

# A held key is one key press. Enter ends the first wait; its repeats, a
# key-down with no key-up before it or one whose repeat count is above 1,
# do not end the second; let go and pressed again, it does, as it does
# after the focus has gone to another window, which got the key-up.
enter() { "$wine" console_cells.exe hdrvue.exe input "$@" </dev/null >/dev/null 2>&1 || fail "Enter $* not put in"; }
for ending in "up down" "lost down"; do
  start "$wine hdrvue.exe orders.ntx"
  if wait_text "Index Expression : ORDERS->CUSTOMER"; then
    waiting || fail "no key wait for a held key"
    enter down
    if wait_text "A Little Utility by"; then
      waiting || fail "no second key wait for a held key"
      enter down
      still_waiting || fail "a held key's repeat ended the second wait"
      enter up repeat
      still_waiting || fail "a key-down with a repeat count of 2 ended the second wait"
      enter $ending
      if wait_exit; then
        [ "$(cat status)" = 0 ] || fail "status $(cat status) after a held key"
      else
        fail "Enter, $ending, did not end the second wait"
      fi
    else
      fail "a held key did not end the first wait"
    fi
  else
    fail "no report for a held key"
  fi
done

# A parent that left ENABLE_VIRTUAL_TERMINAL_INPUT set (an arrow would come
# as three key-down events) and the cursor hidden: the key waits take keys
# as key events, and the console goes back with both as found. (Wine's
# console sends an arrow as one event whatever the mode says: what can be
# seen here is the mode itself.)
input_mode() { sed -n 's/^modes \(0x[0-9a-f]*\) .*/\1/p' "$1"; }  # from console_cells.exe
start "$wine cmd /c \"console_keys.exe vt hidden && hdrvue.exe orders.ntx && console_cells.exe modes > after.txt\""
if wait_text "Index Expression : ORDERS->CUSTOMER"; then
  "$wine" console_cells.exe hdrvue.exe </dev/null > during.txt 2>/dev/null || true
  mode=$(input_mode during.txt)
  [ -n "$mode" ] && [ $((mode & 0x200)) = 0 ] || fail "the key waits keep ENABLE_VIRTUAL_TERMINAL_INPUT (input mode ${mode:-unread})"
  answer Up
  if wait_text "A Little Utility by"; then
    still_waiting || fail "an arrow ended both waits"
    answer x
    if wait_exit; then
      mode=$(input_mode after.txt)
      [ -n "$mode" ] && [ $((mode & 0x200)) != 0 ] || fail "ENABLE_VIRTUAL_TERMINAL_INPUT is not given back (input mode ${mode:-unread})"
      grep -q "cursor hidden" after.txt || fail "a cursor hidden at the start is shown at the end: $(cat after.txt)"
    else
      fail "did not end after the arrow"
    fi
  else
    fail "an arrow did not end the first wait"
  fi
else
  fail "no report after a parent left the input mode changed"
fi

# Ctrl+C at a key wait restores the console and ends with STATUS_CONTROL_C_EXIT,
# of which the Unix side sees the low byte; also when the program is started
# in a process group of its own (as start /b and some launchers start it),
# which begins with Ctrl+C ignored. console_keys.exe starts it so and passes
# its status on.
for group in "" "console_keys.exe group "; do
  start "$wine ${group}hdrvue.exe orders.ntx"
  if wait_text "Index Expression : ORDERS->CUSTOMER"; then
    answer C-c
    if wait_exit; then
      [ "$(cat status)" = 58 ] || fail "${group}status $(cat status) after Ctrl+C, not 58 (0xC000013A)"
      cursor_shown || fail "${group}the cursor is not shown after Ctrl+C"
    else
      fail "${group}Ctrl+C did not end the program"
    fi
  else
    fail "${group}no index report on the screen"
  fi
done

# Alone on its console, as after a double-click: an error message waits for a key.
start "$wine hdrvue.exe missing.dbf"
if wait_text "MISSING.DBF was not found, please check the filename."; then
  still_waiting || fail "an error message alone on the console did not wait"
  press_until_exit x || fail "a key did not end the error message's wait"
  [ "$(cat status)" = 1 ] || fail "status $(cat status) for a missing file"
else
  fail "no not-found message"
fi

# Sharing the console with cmd: no wait.
start "$wine cmd /c hdrvue.exe missing.ntx"
if wait_exit; then
  [ "$(cat status)" = 1 ] || fail "status $(cat status) for a missing file under cmd"
  screen | grep -qF "MISSING.NTX was not found, please check the filename." || fail "no message under cmd"
else
  fail "an error message under cmd waited"
fi

# Standard output sent to a file or a pipe: the error message and the usage text
# also come to the console, on standard error, bold as bold; standard output
# gets what it got before. A file has the console cleared first (and the
# error message, alone on its console, waits for a key); a pipe leaves the console
# as it is.
for what in message usage; do
  if [ "$what" = message ]; then
    arguments=missing.dbf line="MISSING.DBF was not found, please check the filename." marked=$line
    printf '\r\n%s\r\n' "$line" > out_expected.txt
  else
    arguments= line=$usage_line marked=$usage_styled
    printf '\r\nUsage - C:\\>\033[1mHDRVUE\033[0m [d:\\][path\\]\033[1mfilename.ext\033[0m\r\n' > out_expected.txt
  fi
  for to in file pipe; do
    rm -f out_status
    if [ "$to" = file ]; then
      start "printf 'before\\n'; { $wine hdrvue.exe $arguments; echo \$? > out_status; } > out.txt"
      wait_text "$line" && press_until_exit x
      at=2
    else
      start "printf 'before\\n'; { $wine hdrvue.exe $arguments; echo \$? > out_status; } | cat > out.txt"
      at=3
    fi
    if wait_exit; then
      [ "$(row 1)" = "$([ "$to" = file ] || echo before)" ] || fail "the $what to a $to: the console's first row"
      [ "$(row $at)" = "$line" ] || fail "the $what to a $to is not on the console"
      [ "$(styled $at)" = "$marked" ] || fail "the $what to a $to: its bold on the console: $(styled $at)"
      case "$(styled $((at + 3)))" in *'<b>'*) fail "the $what to a $to leaves the console bold" ;; esac
      [ "$(cat out_status)" = 1 ] || fail "status $(cat out_status) for the $what to a $to"
      head -c "$(wc -c < out_expected.txt)" out.txt | cmp -s - out_expected.txt ||
        { fail "the $to does not get the $what as before"; od -c out.txt | head -5; }
    else
      fail "the $what to a $to did not end"
    fi
  done
done

# The usage text in bold on the console: no escape sequence shows as text,
# and the terminal shows HDRVUE and filename.ext bold or bright, as Wine
# turns the console's attributes into escape sequences of the terminal's.
start "$wine hdrvue.exe"
if wait_text "information about the index file."; then
  [ "$(row 2)" = "$usage_line" ] || fail "the usage line shows its escapes"
  [ "$(styled 2)" = "$usage_styled" ] || fail "the usage line's bold: $(styled 2)"
  press_until_exit x || fail "the usage text did not end"
  [ "$(cat status)" = 1 ] || fail "status $(cat status) for the usage text"
else
  fail "no usage text"
fi

# A name outside ASCII opens and shows as characters.
name=$(printf 'donn\303\251es.ntx')
cp orders.ntx "$name"
start "$wine hdrvue.exe $name"
if wait_text "Type : Clip"; then
  screen | grep -qF "        Filename : DONN$(printf '\303\251')ES.NTX" || fail "the name outside ASCII"
  finish_run "after the name outside ASCII"
else
  fail "no report for a name outside ASCII"
fi

# Redirected, the file gets the report with CR LF line ends; the waits stay
# on the console.
start "$wine hdrvue.exe orders.dbf > report.txt"
still_waiting || fail "a redirected run did not wait"
answer x
answer x
if wait_exit; then
  printf '\r\nDate of last update : March 7, 2024\r\nNumber of records   : 2\r\nHeader length       : 129 bytes.\r\nRecord length       : 34 bytes.\r\nNumber of fields    : 3\r\n\r\nField Name   Field Type  Length      Decimals\r\n---------------------------------------------\r\nORDER_NO         N          6           0\r\nCUSTOMER         C         20           0\r\nAMOUNT           N          7           2\r\n\r\nDialect             : FoxBase+\r\n' > expected.txt
  cmp -s report.txt expected.txt || { fail "the redirected report"; od -c report.txt | head -5; }
else
  fail "a redirected run did not end"
fi

# Piped into another program, the report goes through the pipe and the
# console is left alone: nothing cleared, no key waits, its modes as they
# were. (Wine's cmd makes its pipes of temporary files: the pipe is the
# shell's, between cmd and cat.)
start "printf 'before\\n'; $wine cmd /c \"console_cells.exe modes > before.txt & hdrvue.exe orders.dbf && console_cells.exe modes > after.txt\" | cat > piped.txt"
if wait_exit; then
  [ "$(row 1)" = before ] || fail "piped, the screen was cleared"
  [ -s after.txt ] || fail "piped, the report did not end with status 0"
  cmp -s before.txt after.txt || fail "piped, the console's modes changed: $(cat before.txt) then $(cat after.txt)"
  cmp -s piped.txt expected.txt || { fail "the piped report"; od -c piped.txt | head -5; }
else
  fail "piped, the report waited for keys"
  keys x; sleep 1; keys x
fi

# A console too small for the closing lines at their places: each moves up
# or left only as far as it must to stand whole on a row of its own, the
# title above the credit line, and a line that ends in the last column does
# not scroll the window. Each case: columns, rows, then the title's row and
# column and the credit line's.
for size in "40 8 7 22 8 9" "80 10 9 31 10 24" "50 25 10 31 11 19" "32 3 2 14 3 1"; do
  set -- $size
  start "$wine hdrvue.exe orders.ntx" "$1" "$2"
  if wait_text "MER"; then  # the report's end, ORDERS->CUSTOMER, may wrap
    answer x
    if wait_text "hdrvue authors"; then
      [ "$(row "$3")" = "$(printf "%$(($4 - 1))s%s" "" "A Little Utility by")" ] || fail "$1 x $2: the title is not at row $3 column $4"
      [ "$(row "$5")" = "$(printf "%$(($6 - 1))s%s" "" "$credit")" ] || fail "$1 x $2: the credit line is not at row $5 column $6"
      blank_but "$3,$5" || fail "$1 x $2: the closing screen holds more than its two lines"
      answer x
      wait_exit || fail "$1 x $2: did not end"
    else
      fail "$1 x $2: no closing screen"
    fi
  else
    fail "$1 x $2: no report"
  fi
done
# Narrower than the credit line, the window gets the lines where a terminal
# puts them: a place beyond the window is taken as its last row and column,
# never refused with the text run on from the cursor.
start "$wine hdrvue.exe orders.ntx" 20 5
if wait_text "MER"; then
  answer x
  if wait_text "Utility by"; then
    ! screen | grep -q "byh" || fail "20 x 5: the credit line runs on from the title"
    answer x
    wait_exit || fail "20 x 5: did not end"
    [ "$(cat status)" = 0 ] || fail "20 x 5: status $(cat status)"
  else
    fail "20 x 5: no closing screen"
  fi
else
  fail "20 x 5: no report"
fi

# A name that is no file on the Unix side (here a FIFO, which Wine's
# attribute query answers with ERROR_INVALID_PARAMETER) is refused as not
# found before it is opened: the writer waiting on the FIFO is not let go.
mkfifo fifo.dbf
(exec 3> fifo.dbf; echo let go > let_go.txt) &
writer=$!
fifo_status=0
"$wine" hdrvue.exe "Z:$(pwd | sed 's|/|\\|g')\\fifo.dbf" </dev/null > fifo.txt 2>/dev/null || fifo_status=$?
grep -q "FIFO.DBF was not found, please check the filename." fifo.txt || fail "a FIFO: $(cat fifo.txt)"
[ "$fifo_status" = 1 ] || fail "status $fifo_status for a FIFO"
sleep 0.5
[ ! -e let_go.txt ] || fail "a FIFO was opened: its writer was let go"
cat fifo.dbf > /dev/null
wait "$writer" || true

# A name the system cannot resolve (here a link that points at itself,
# which Wine, as Windows, reports as ERROR_CANT_RESOLVE_FILENAME) is refused
# in the system's own words, not as an "Input/output error".
ln -s loop.dbf loop.dbf
loop_status=0
"$wine" hdrvue.exe loop.dbf </dev/null > loop.txt 2>/dev/null || loop_status=$?
grep -qF "LOOP.DBF could not be read: The filename cannot be resolved." loop.txt || fail "a link loop: $(cat loop.txt)"
[ "$loop_status" = 1 ] || fail "status $loop_status for a link loop"

# A reader that has quit before anything is written (a Unix pipe, which Wine
# reports as ERROR_PIPE_NOT_CONNECTED where Windows says ERROR_NO_DATA):
# nothing said on standard error, status 1, for the report, an error message and
# the usage text. The program starts once the reader has closed its end.
for arguments in orders.dbf missing.dbf ""; do
  rm -f closed pipe_status
  { while [ ! -e closed ]; do sleep 0.05; done
    pipe_status=0
    "$wine" hdrvue.exe $arguments </dev/null 2>pipe_err.txt || pipe_status=$?
    echo "$pipe_status" > pipe_status; } |
    { exec 0<&-; : > closed; }
  [ ! -s pipe_err.txt ] || fail "a reader that quit before '$arguments': $(cat pipe_err.txt)"
  [ "$(cat pipe_status)" = 1 ] || fail "status $(cat pipe_status) for a reader that quit before '$arguments'"
done

if [ "$failures" -ne 0 ]; then
  echo "wine console: $failures failed"
  exit 1
fi
echo "wine console: ok"
