# The file tag: install the digest server into the demo's Windows folder, register it with the
# program folder's regsvr32, tag files, and show the failure while it is unregistered. The
# server stays registered for the steps after this one.
regsvr32() { printf '$ regsvr32'; printf ' %q' "$@"; echo; "$program/regsvr32" "$@"; }
mkdir -p "$VELTRO_WINDIR/system32"
cp "$program/Digestor.dll" "$VELTRO_WINDIR/system32/Digestor.dll"
regsvr32 "$VELTRO_WINDIR/system32/Digestor.dll"
tag_sample="$run/示例 文件.bin"
head -c 100000 "$program/veltroctl" > "$tag_sample"
ctl tag "$tag_sample"
: > "$run/empty.bin"
ctl tag "$run/empty.bin"
regsvr32 /u "$VELTRO_WINDIR/system32/Digestor.dll"
ctl tag "$tag_sample" || echo "(exit status $? while unregistered)"
regsvr32 /s "$VELTRO_WINDIR/system32/Digestor.dll"
