// Keeps the library buildable until its first unit lands.
namespace {
[[maybe_unused]] int velora_shell_placeholder = 0;
}
