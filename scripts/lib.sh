# Shared by run.sh and test.sh: the Debian packages the project needs, and
# installing the missing ones.

# To build the programs, the tool and the shipped data.
BUILD_PACKAGES="cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
  libx11-dev libxext-dev libxrandr-dev libcanberra-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2 xfonts-base
  mueller7-dict trans-de-en dict-freedict-eng-fra dict-freedict-fra-eng
  dict-freedict-deu-rus dict-freedict-deu-fra dict-freedict-fra-deu dict-freedict-fra-rus
  dictzip zlib1g-dev libssl-dev sox libsox-fmt-base
  libhunspell-dev hunspell-en-us hunspell-ru hunspell-de-de hunspell-fr-classical wordnet-base
  dict-freedict-eng-rus dict-freedict-deu-eng dict-freedict-eng-deu
  libfreetype-dev libfontconfig-dev"
# The data build also fetches the font packages that data/prototype-faces.txt
# names and that are not installed (apt-get download), and unpacks them into
# the build folder with dpkg-deb, without installing them: every installed
# face is one more that the reader searches for the text of the desktop.
# The translation-coverage suite's texts (bench/coverage): manual pages, guides,
# fortune cookies and the tools that read them.
COVERAGE_PACKAGES="python3 man-db groff-base gettext manpages manpages-de manpages-fr manpages-ru
  maint-guide maint-guide-de maint-guide-fr maint-guide-ru fortunes-min fortunes-de fortunes-ru"
# To run on a machine with no display: a virtual X server, a tray host, a pointer driver,
# and a client window that draws smoothed text (pango-view).
RUN_PACKAGES="xvfb xauth xdotool trayer x11-utils imagemagick xdg-utils pango1.0-tools"
# To run the tests: the above, plus clang's fuzzing and sanitizer runtime and
# the validator of desktop entries.
TEST_PACKAGES="clang libclang-rt-14-dev desktop-file-utils libglib2.0-bin libqt6test6"

# ensure_packages PKG...: installs those that are not installed yet. With
# HOVERLEX_NO_INSTALL=1 (no root or no network) it only names them, and the
# build says what it cannot make without them.
ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "${HOVERLEX_NO_INSTALL:-0}" = 1 ]; then
    echo "Not installed (HOVERLEX_NO_INSTALL=1): ${missing[*]}" >&2
    return 0
  fi
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs_count() {
  nproc 2>/dev/null || echo 2
}
