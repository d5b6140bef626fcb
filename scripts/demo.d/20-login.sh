# Session and account: log in as the dev service's demo account (user demo, password demo123)
# and remember it, then log in again from the remembered credentials for the account figures
# and the category lists.
echo demo123 | ctl login --user demo --remember --password-stdin
ctl account
ctl categories --ext mp3
ctl categories --ptype 1
