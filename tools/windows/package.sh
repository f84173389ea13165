#!/usr/bin/env bash
# package.sh BUILD_FOLDER: writes a ZIP there that runs when unpacked, and leaves the unpacked folder beside it.
set -euo pipefail

build=$(realpath "$1")
prefix=${XDG_CACHE_HOME:-$HOME/.cache}/quorvia/windows/prefix
triplet=x86_64-w64-mingw32
folder=$build/Quorvia
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
archive=$build/Quorvia-$version-windows-x64.zip

# TLS is OpenSSL's. Qt hands given roots to Schannel as a PKCS #12 file without a key, which Wine cannot import, so
# with Schannel the certificate fall-back could not be shown to work.
plugins=(platforms/qwindows.dll imageformats/q{gif,ico,jpeg,webp}.dll multimedia/windowsmediaplugin.dll
    styles/qwindowsvistastyle.dll tls/qopensslbackend.dll)
library_folders=("$prefix/bin" "/usr/$triplet/lib" "$(dirname "$("$triplet-g++-posix" -print-libgcc-file-name)")")
# The Debian packages of which the ZIP holds a binary, compiled headers, pictures, translations or a certificate.
debian_packages=(gcc-mingw-w64-base mingw-w64-common libz-mingw-w64 nlohmann-json3-dev bootstrap-icons ca-certificates
    qt6-translations-l10n)

# copy_imports FILE: copies the libraries that it needs, and theirs. One that is not found is part of Windows.
copy_imports() {
    local name place
    for name in $("$triplet-objdump" -p "$1" | sed -n 's/.*DLL Name: //p'); do
        for place in "${library_folders[@]}"; do
            if [[ -e $place/$name && ! -e $folder/$name ]]; then
                "$triplet-strip" -o "$folder/$name" "$place/$name"
                copy_imports "$folder/$name"
            fi
        done
    done
}

rm -rf "$folder" "$archive"
install -D -t "$folder" "$build/bin/quorvia.exe"
cp -r "$build/bin/data" "$folder"
for plugin in "${plugins[@]}"; do
    install -D "$prefix/plugins/$plugin" "$folder/plugins/$plugin"
done
for binary in "$folder"/{quorvia.exe,data/*.so,plugins/*/*}; do
    copy_imports "$binary"
done

# The Chinese texts of Qt's own widgets, where Qt looks for them under the prefix below.
install -D -t "$folder/translations" /usr/share/qt6/translations/qtbase_zh_CN.qm

# Without this Qt would look for its plug-ins in the folder above.
printf '[Paths]\r\nPrefix=.\r\n' >"$folder/qt.conf"

cp -r "$prefix/licences" "$folder"
for package in "${debian_packages[@]}"; do
    cp "/usr/share/doc/$package/copyright" "$folder/licences/$package.txt"
done
# Debian's copyright files refer to these texts.
cp -rL /usr/share/common-licenses "$folder/licences"

(cd "$build" && cmake -E tar cf "$archive" --format=zip Quorvia)
echo "Wrote $archive"
