# zlib, libpng, libjpeg-turbo, libdeflate, libwebp's decoder and demuxer, and giflib for the
# Windows build: static libraries that scripts/build-windows builds from Debian's source
# packages into build/windows-deps/prefix, beside the headers of stb's resizer and BC encoder.
set(VELLUMAR_WINDOWS_DEPS "${PROJECT_SOURCE_DIR}/build/windows-deps/prefix" CACHE PATH
    "Prefix holding the static picture libraries built for Windows")

foreach(file lib/libz.a lib/libpng16.a lib/libjpeg.a lib/libdeflate.a lib/libwebpdecoder.a
             lib/libwebpdemux.a lib/libgif.a include/zlib.h include/png.h include/jpeglib.h
             include/libdeflate.h include/webp/decode.h include/webp/demux.h include/gif_lib.h
             include/stb/stb_image_resize.h include/stb/stb_dxt.h)
  if(NOT EXISTS "${VELLUMAR_WINDOWS_DEPS}/${file}")
    message(FATAL_ERROR "${VELLUMAR_WINDOWS_DEPS}/${file} is missing: run scripts/build-windows, "
                        "which builds the libraries for Windows first")
  endif()
endforeach()

function(vellumar_imported_library name library)
  add_library(${name} STATIC IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES
    IMPORTED_LOCATION "${VELLUMAR_WINDOWS_DEPS}/lib/${library}"
    INTERFACE_INCLUDE_DIRECTORIES "${VELLUMAR_WINDOWS_DEPS}/include")
endfunction()

vellumar_imported_library(ZLIB::ZLIB libz.a)
vellumar_imported_library(PNG::PNG libpng16.a)
set_target_properties(PNG::PNG PROPERTIES INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
vellumar_imported_library(JPEG::JPEG libjpeg.a)
vellumar_imported_library(Deflate::Deflate libdeflate.a)
vellumar_imported_library(WebP::webpdecoder libwebpdecoder.a)
vellumar_imported_library(WebP::webpdemux libwebpdemux.a)
set_target_properties(WebP::webpdemux PROPERTIES INTERFACE_LINK_LIBRARIES WebP::webpdecoder)
vellumar_imported_library(GIF::GIF libgif.a)
# stb's resizer and BC encoder: headers only, found through the prefix's include folder.
add_library(Stb::headers INTERFACE IMPORTED GLOBAL)
set_target_properties(Stb::headers PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${VELLUMAR_WINDOWS_DEPS}/include")
