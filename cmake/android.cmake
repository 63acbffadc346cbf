# The phone build (GD_ANDROID, on by default under the NDK's toolchain file): SDL's Android
# project loads the game as libmain.so and calls its SDL_main, so the game is a shared library
# named main instead of the garage-drive executable. docs/android.md has the whole recipe.

# The executable stays defined (src/ is shared with the desktop) but is not built.
set_target_properties(garage-drive PROPERTIES EXCLUDE_FROM_ALL ON)

add_library(main SHARED "${PROJECT_SOURCE_DIR}/src/app/main.cpp")
target_compile_definitions(main PRIVATE GD_VERSION="${PROJECT_VERSION}")
# SDL_main.h renames main() to the SDL_main that SDLActivity looks up; main.cpp itself does not
# include SDL, so the header is forced in here rather than on every desktop build.
target_compile_options(main PRIVATE -include SDL_main.h)
target_link_libraries(main PRIVATE gd_app gd_window_app)
