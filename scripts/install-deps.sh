#!/usr/bin/env bash
# Installs the Debian packages Skyvane needs to build, run and test. Idempotent: does nothing
# when every package is already installed. Uses sudo when not run as root.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang clang-format-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-l10n-tools
  qt6-connectivity-dev qt6-speech-dev qt6-speech-flite-plugin qt6-speech-speechd-plugin
  qt6-multimedia-dev qt6-positioning-dev libqt6positioning6-plugins qt6-svg-dev
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-shapes qml6-module-qtquick-window
  qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qtcore qml6-module-qt-labs-settings qml6-module-qt5compat-graphicaleffects
  qml6-module-qttest qml6-module-qtmultimedia qml6-module-qtpositioning qml6-module-qttexttospeech
  libsqlite3-dev libserialport-dev libgeographiclib-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  gstreamer1.0-gl speech-dispatcher speech-dispatcher-espeak-ng
  fonts-noto-cjk fonts-material-design-icons-iconfont
  xvfb xauth x11-apps x11-utils imagemagick xdotool pulseaudio dbus-daemon python3-pil
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-qt6 gstreamer1.0-tools
  gstreamer1.0-plugins-ugly libgstrtspserver-1.0-dev gstreamer1.0-rtsp
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "install-deps: installing ${#missing[@]} packages: ${missing[*]}"
$SUDO apt-get update -qq
# Recommends stay on: Xvfb needs xfonts-base and Qt Quick needs Mesa's llvmpipe.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
echo "install-deps: done"
