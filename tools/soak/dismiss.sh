#!/bin/bash
# dismiss.sh SECONDS: presses Return on every error, warning, notice or
# hard-reset box on $DISPLAY, every 0.3 s. Prints its count at the end.
end=$(( $(date +%s) + $1 )); n=0
trap 'echo "dismiss: $n boxes"; exit 0' TERM
while [ "$(date +%s)" -lt $end ]; do
  for w in $(xdotool search --onlyvisible --name "Error|Warning|Hard reset|Notice" 2>/dev/null); do
    xdotool windowactivate "$w" 2>/dev/null; sleep 0.05; xdotool key Return 2>/dev/null; n=$((n+1))
  done
  sleep 0.3
done
echo "dismiss: $n boxes"
