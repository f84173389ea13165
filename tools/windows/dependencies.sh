#!/usr/bin/env bash
# Cross-builds the client's libraries from Debian 12's source packages into a cache outside the clone.
# A library is built again only when its recipe changes. JOBS sets the number of compilers.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/quorvia/windows
prefix=$cache/prefix
jobs=${JOBS:-$(nproc)}
triplet=x86_64-w64-mingw32
cc=$triplet-gcc-posix

source "$here/sources.sh"

# keep_licence PACKAGE: Debian's copyright file names every licence that the source is under.
keep_licence() {
    install -D -m 644 source/debian/copyright "$prefix/licences/$1.txt"
}

# static_library NAME VERSION INCLUDE_FOLDER [LINK_FLAGS]: archives the objects here and describes them to pkg-config.
static_library() {
    mkdir -p "$prefix/lib/pkgconfig"
    rm -f "$prefix/lib/lib$1.a"
    "$triplet-ar" rcs "$prefix/lib/lib$1.a" ./*.o
    printf '%s\n' "Name: $1" "Description: $1" "Version: $2" "Cflags: -I$prefix/$3" "Libs: -L$prefix/lib -l$1 ${4:-}" \
        >"$prefix/lib/pkgconfig/$1.pc"
}

# apply_patches NAME: our mends of the source, patches/NAME-*.patch, which are part of NAME's recipe.
apply_patches() {
    local patch
    for patch in "$here/patches/$1"-*.patch; do
        patch -d source -p1 --forward --quiet <"$patch"
    done
}

# qt_module OPTION...
qt_module() {
    cmake -S source -B build -G Ninja --toolchain "$here/gcc.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF "$@"
    cmake --build build -j "$jobs"
    cmake --install build --strip
}

recipe_openssl() {
    unpack_source openssl
    keep_licence openssl
    cd source
    # Nothing is read from the folders that are compiled in, where any user of a Windows machine could plant files.
    CC=gcc-posix ./Configure mingw64 shared no-tests no-module no-legacy no-engine no-dso no-autoload-config \
        --cross-compile-prefix="$triplet-" --prefix="$prefix" --libdir=lib
    make -j "$jobs" build_libs
    make install_dev
}

recipe_qtbase() {
    unpack_source qt6-base
    keep_licence qt6-base
    apply_patches qtbase
    # MinGW's C++ library runs the destructors of thread-local objects from a key of the thread library, whose keys
    # go in the order they were made, after that of the emulated thread-local storage, which frees their memory. A
    # Qt thread that ended then faulted in its clean-up, with the library's lock of its keys still held, and the
    # process hung at its exit. The C runtime's registration, taken first, runs them while Qt Core itself detaches
    # from the thread. Then come the system libraries that CMake names by default.
    local libraries=(-lmingw32 -lkernel32 -luser32 -lgdi32 -lwinspool -lshell32 -lole32 -loleaut32 -luuid -lcomdlg32
        -ladvapi32)
    # Debian strips the tablet interface's headers from its source.
    qt_module -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DOPENSSL_ROOT_DIR="$prefix" \
        -DCMAKE_CXX_STANDARD_LIBRARIES="${libraries[*]}" \
        -DFEATURE_{system_zlib,schannel,openssl_linked}=ON -DINPUT_opengl=no \
        -DFEATURE_{sql,printsupport,dbus,opengl,dynamicgl,vulkan,pkg_config,tabletevent,testlib,xml}=OFF
}

recipe_qtimageformats() {
    unpack_source qt6-imageformats
    keep_licence qt6-imageformats
    qt_module -DFEATURE_tiff=OFF
}

recipe_qtmultimedia() {
    unpack_source qt6-multimedia
    keep_licence qt6-multimedia
    # MinGW's headers and libraries have lower-case names, and QSystemLibrary adds ".dll" itself.
    sed -i -E 's/(find_library\(\w+ )(\w+)/\1\L\2/' source/cmake/FindWMF.cmake
    find source/src -path '*windows*' -type f -exec sed -i -E -e 's/"Mfplat\.dll"/"Mfplat"/' \
        -e 's/(include [<"])((Mf|Wm|Dbt|Functiondiscovery|InitGuid|QUrl)\w*\.h)/\1\L\2/' {} +
    # The shaders need only this machine's compiler for them, not its library.
    sed -i 's/find_package(Qt6 .*ShaderTools)/find_package(Qt6ShaderToolsTools REQUIRED NO_CMAKE_FIND_ROOT_PATH)/' \
        source/src/multimedia/CMakeLists.txt source/src/CMakeLists.txt
    qt_module -DFEATURE_{spatialaudio,ffmpeg,gstreamer}=OFF \
        -DQt6ShaderToolsTools_DIR=/usr/lib/x86_64-linux-gnu/cmake/Qt6ShaderToolsTools
}

recipe_sqlite() {
    unpack_source sqlite3
    keep_licence sqlite3
    (cd source && ./configure --disable-tcl && make sqlite3.c)
    "$cc" -O2 -c source/sqlite3.c
    install -D -m 644 -t "$prefix/include" source/sqlite3.h
    static_library sqlite3 "$(<source/VERSION)" include
}

recipe_sodium() {
    unpack_source libsodium
    keep_licence libsodium
    cd source
    autoreconf -fi
    ./configure --host="$triplet" CC="$cc" --prefix="$prefix" --disable-shared --disable-ssp
    make -j "$jobs" install
}

recipe_minizip() {
    unpack_source zlib
    keep_licence zlib
    "$cc" -O2 -c source/contrib/minizip/{ioapi,iowin32,zip,unzip}.c
    install -D -m 644 -t "$prefix/include/minizip" source/contrib/minizip/{ioapi,iowin32,zip,unzip}.h
    static_library minizip 1.1 include/minizip -lz
}

recipe_qrcodegen() {
    unpack_source qr-code-generator --tar-only
    install -D -m 644 source/Readme.markdown "$prefix/licences/qr-code-generator.txt"
    "$triplet-g++-posix" -O2 -c source/cpp/qrcodegen.cpp
    install -D -m 644 -t "$prefix/include/qrcodegen" source/cpp/qrcodegen.hpp
    static_library qrcodegencpp 1.8.0 include/qrcodegen
}

recipe_wslay() {
    unpack_source wslay --tar-only
    install -D -m 644 source/COPYING "$prefix/licences/wslay.txt"
    install -D -m 644 -t "$prefix/include/wslay" source/lib/includes/wslay/wslay.h
    sed 's/@PACKAGE_VERSION@/1.1.1/' source/lib/includes/wslay/wslayver.h.in >"$prefix/include/wslay/wslayver.h"
    "$cc" -O2 -DHAVE_WINSOCK2_H -I"$prefix/include" -c source/lib/*.c
    static_library wslay 1.1.1 include -lws2_32
}

# Headers only, so the installed package serves.
recipe_json() {
    (cd /usr && cp -r --parents include/nlohmann share/cmake/nlohmann_json "$prefix")
}

build_library() {
    local name=$1 recipe stamp=$cache/built/$1 work=$cache/work/$1 log=$cache/logs/$1.log
    recipe=$({
        declare -f "recipe_$name"
        cat "$here/patches/$name"-*.patch 2>/dev/null || true
    } | sha256sum)
    [[ ! -e $stamp || $(<"$stamp") != "$recipe" ]] || return 0

    echo "Building $name for Windows (log: $log)"
    rm -rf "$work"
    mkdir -p "$work"
    # In the background, because a subshell whose status is tested would ignore 'set -e'.
    (cd "$work" && "recipe_$name") >"$log" 2>&1 &
    wait $! || {
        tail -n 30 "$log" | cut -c 1-400 >&2
        exit 1
    }
    rm -rf "$work"
    echo "$recipe" >"$stamp"
}

mkdir -p "$cache"/{built,logs}
exec 3>&2 9>"$cache/lock"
flock 9
for library in openssl qtbase qtimageformats qtmultimedia sqlite sodium minizip qrcodegen wslay json; do
    build_library "$library"
done
