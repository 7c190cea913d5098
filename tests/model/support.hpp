/*
 * Lets tests treat a model's list of meshes as one run of vertices and indices, so a check needn't
 * know where a builder opened a new mesh, and compares vectors per axis within a tolerance.
 */
#pragma once
// Small helpers for looking at the meshes a builder emitted.
#include <cstddef>

#include <gtest/gtest.h>

#include "model/model.hpp"

namespace model_test {

inline std::size_t vertex_count(const model::Model& m) {
  std::size_t n = 0;
  for (const auto& mesh : m.meshes) n += mesh.vertices.size();
  return n;
}

inline std::size_t index_count(const model::Model& m) {
  std::size_t n = 0;
  for (const auto& mesh : m.meshes) n += mesh.indices.size();
  return n;
}

inline model::Vec3 position(const gfx::Vertex& v) { return {v.position[0], v.position[1], v.position[2]}; }

// The n-th vertex over all meshes, in emission order.
inline model::Vec3 vertex(const model::Model& m, std::size_t n) {
  for (const auto& mesh : m.meshes) {
    if (n < mesh.vertices.size()) return position(mesh.vertices[n]);
    // Makes n relative to the next mesh: with 108 vertices in the first, n = 110 becomes 2 in the
    // second.
    n -= mesh.vertices.size();
  }
  // Marks the test as failed but doesn't stop it; the caller goes on with a zero vector.
  ADD_FAILURE() << "no such vertex";
  return {};
}

inline void expect_near(model::Vec3 actual, model::Vec3 expected, float tolerance, const char* what = "") {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

}  // namespace model_test
