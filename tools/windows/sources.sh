# Fetches Debian 12's source packages through a private apt configuration, so the machine's own is left alone.
# Sourced by dependencies.sh, which sets $cache and keeps the terminal open as descriptor 3.

apt_folder=$cache/apt
apt_options=(
    -qq -o "Dir::Etc::SourceList=$apt_folder/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt_folder/lists" -o "Dir::Cache=$apt_folder/cache" -o "APT::Sandbox::User=$(id -un)"
)

update_source_list() {
    mkdir -p "$apt_folder"/{lists/partial,cache}
    # shellcheck disable=SC2016 # apt expands the fields.
    apt-get indextargets --format 'deb-src $(REPO_URI) $(RELEASE) main' 'Origin: Debian' 'Component: main' |
        grep ' bookworm' | sort -u >"$apt_folder/sources.list" || {
        echo "No Debian 12 repository is known to apt. Run 'apt-get update' first." >&2
        return 1
    }
    apt-get "${apt_options[@]}" update
}

# download_source FOLDER ARGUMENT...
download_source() {
    rm -rf "$1"
    mkdir -p "$1"
    (cd "$1" && apt-get "${apt_options[@]}" source --download-only --only-source "${@:2}") && touch "$1/.whole"
}

# unpack_source PACKAGE [--tar-only]: unpacks the package into ./source, with Debian's patches unless --tar-only.
unpack_source() {
    local package=$1 downloads=$cache/downloads/$1
    if [[ ! -e $downloads/.whole ]]; then
        update_source_list
        # A mirror can list an update before it has its files.
        download_source "$downloads" "$@" || {
            echo "The newest source of $package is not to be had; taking that of the last point release." >&3
            download_source "$downloads" "$package/bookworm" "${@:2}"
        }
    fi
    if [[ ${2:-} == --tar-only ]]; then
        mkdir source
        tar -xf "$downloads"/*.orig.tar.?z -C source --strip-components=1
    else
        dpkg-source --no-check -x "$downloads"/*.dsc source
    fi
}
