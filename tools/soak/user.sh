#!/bin/bash
# user.sh PID SECONDS SEED: a busy user on $DISPLAY. Types, presses function and
# movement keys, clicks inside the program's windows and switches between them,
# and presses Return on error and warning boxes. Prints its counts at the end.
pid=$1; secs=$2; RANDOM=${3:-1}
end=$(( $(date +%s) + secs ))
keys=(Tab Return F1 F2 F3 F4 F5 F6 F7 F8 F9 F10 F11 F12 Left Right Up Down Home Prior Next BackSpace Delete shift+Tab a b c x 1 2 space Escape)
n=0; boxes=0
trap 'echo "user: $n actions, $boxes boxes"; exit 0' TERM
while [ "$(date +%s)" -lt $end ]; do
  kill -0 "$pid" 2>/dev/null || break
  for mb in $(xdotool search --onlyvisible --name "Error|Warning" 2>/dev/null); do
    xdotool windowactivate "$mb" 2>/dev/null; sleep 0.1; xdotool key Return 2>/dev/null; boxes=$((boxes+1))
  done
  wins=($(xdotool search --onlyvisible --pid "$pid" 2>/dev/null))
  [ ${#wins[@]} -eq 0 ] && { sleep 1; continue; }
  w=${wins[$((RANDOM % ${#wins[@]}))]}
  WIDTH=; HEIGHT=
  eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)"
  [ -z "$WIDTH" ] && continue
  case $((RANDOM % 3)) in
    0) xdotool windowactivate "$w" 2>/dev/null; sleep 0.1; xdotool type --delay 5 "hello$RANDOM" 2>/dev/null ;;
    1) xdotool windowactivate "$w" 2>/dev/null; sleep 0.1
       xdotool key --delay 20 "${keys[$((RANDOM % ${#keys[@]}))]}" "${keys[$((RANDOM % ${#keys[@]}))]}" 2>/dev/null ;;
    2) [ "$WIDTH" -gt 40 ] && [ "$HEIGHT" -gt 60 ] &&
         xdotool mousemove --window "$w" $((20 + RANDOM % (WIDTH - 40))) $((40 + RANDOM % (HEIGHT - 60))) click 1 2>/dev/null ;;
  esac
  n=$((n+1))
  sleep 0.2
done
echo "user: $n actions, $boxes boxes"
