# Upload tasks: a whole upload from a fresh program folder of its own, whose own Windows folder
# has no digest server yet (the first add installs it), for an account with 1 GB of space: add a
# 100 MB file, list the task, run it (status texts; on a terminal a progress bar), the empty list
# afterwards and the file as the dev service registered it. Then one step with a locked file, and
# a task that is added and removed again.
up_program="$run/upload-program"
mkdir -p "$up_program"
cp "$program/veltroctl" "$program/veltroctl-commands.so" "$program/Digestor.dll" "$program/regsvr32" "$up_program/"
curl -s -X POST -d '{"user":"uploader","password":"up123456","SpaceSize":1024,"FileSize":"0"}' \
  "${VELTRO_SITE_ROOT}_dev/account" >/dev/null
upctl() {
  printf '$ veltroctl'; printf ' %q' "$@"; echo
  VELTRO_WINDIR="$run/upload-windows" VELTRO_PASSWORD=up123456 "$up_program/veltroctl" "$@"
}
up_file="$run/演示视频 100MB.mkv"
head -c 100000000 /dev/urandom > "$up_file"
upctl add "$up_file" --ptype 2 --mtype 201 --desc "一段演示视频" --user uploader
upctl list
upctl run --user uploader
upctl list
echo '$ curl '"${VELTRO_SITE_ROOT}"'_dev/upload?user=uploader   # what the dev service registered'
curl -s "${VELTRO_SITE_ROOT}_dev/upload?user=uploader" | /usr/bin/python3 -c '
import json, sys
for f in json.load(sys.stdin)["files"]:
    print("  file %(fid)s: %(FileName)s.%(FileExt)s, %(FileSize)s bytes, tag %(FileETag)s, lock type %(FileLockType)s" % f)'
up_small="$run/私人笔记.txt"
printf '一份加锁的笔记。\n' > "$up_small"
echo "笔记密码" | upctl upload "$up_small" --ptype 5 --mtype 501 --mode locked --lock-password-stdin --yes --user uploader
up_later="$run/稍后上传.rar"
head -c 300000 /dev/urandom > "$up_later"
upctl add "$up_later" --ptype 3 --mtype 301 --desc "以后再传" --user uploader | tee "$run/upload-tag"
up_tag=$(tail -1 "$run/upload-tag")
upctl list
upctl remove "$up_tag"
upctl list
