#!/bin/sh
# A host forms application for the loopback tests, run by the remote shell:
# it puts its terminal in raw mode, starts the forms application (ESC %k1U),
# downloads its form and sends DC1 (ready for records), then
#   stay [LOG]  keeps the user's records (in LOG when given) until the link
#               goes;
#   leave       ends at once without handing the form back, and the login
#               shell reads what comes next.
stty raw -echo
printf '\033%%k1U\033%%k0F'
printf '/CAPTION (Order entry)\r\n'
printf '/ENTRYBOX (20 20 20 name)\r\n'
printf '/ENTRYBOX (20 60 20 city)\r\n'
printf '/BUTTON (20 100 120 130 ok)\r\n'
printf '/F10 (ok)\r\n'
printf '\033%%kC'
printf '\021'  # ready for the user's records
case "$1" in
stay) exec cat > "${2:-/dev/null}" ;;
*) stty sane ;;
esac
