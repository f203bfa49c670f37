# quorin_embed_assets(<target> <input dir> <symbol>)
# Adds a static library <target> exposing
#   std::span<const runtime::EmbeddedAsset> <symbol>();
# The generator runs on every build but rewrites its outputs only when the
# input directory's content changed.
function(quorin_embed_assets target input symbol)
  set(out_cpp "${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp")
  set(out_blob "${CMAKE_CURRENT_BINARY_DIR}/${symbol}.blob")
  add_custom_target(${target}_gen
    COMMAND embed_assets "${input}" "${out_cpp}" "${out_blob}" "${symbol}"
    BYPRODUCTS "${out_cpp}" "${out_blob}"
    DEPENDS embed_assets
    COMMENT "Embedding ${input}"
    VERBATIM)
  add_library(${target} STATIC "${out_cpp}")
  add_dependencies(${target} ${target}_gen)
  target_link_libraries(${target} PUBLIC runtime_core)
  # The object embeds the blob via .incbin: rebuild it when the blob changes.
  set_source_files_properties("${out_cpp}" PROPERTIES GENERATED TRUE OBJECT_DEPENDS "${out_blob}")
endfunction()
