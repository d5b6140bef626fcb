# Titles in file names and description suggestions: split names against the three dictionaries,
# then ask the dev service for descriptions of the titles found (a GB2312 reply with 25 entries,
# of which 20 are listed) and show one in full.
ctl split 七里香-后来 --type 1
ctl split "后来(现场版)" --type 1
ctl split "Home Sweet Home 2" --type 2
ctl split "坐标换带计算_做题精灵.rar" --type 3
ctl describe 七里香 --type 1
ctl describe 后来 --type 1 --full
ctl describe 坏回复 --type 1 || echo "(exit status $? when the reply is no XML document)"
