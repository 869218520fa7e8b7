#pragma once

// Organisation and project pictures (logos, photos). Their keys read
// "organisations/{organisationId}/{name}" and "projects/{projectId}/{name}", but the bytes live
// in areas of their own on disk, outside every area the stored-file routes accept: no upload
// there can replace a logo and no stored-file read can reach one past the membership check of
// the image routes.

#include <optional>
#include <string>
#include <string_view>

namespace ostrel::service {

inline constexpr std::string_view kOrganisationImageKeyArea = "organisations";
inline constexpr std::string_view kProjectImageKeyArea = "projects";

// An id as the service hands them out: 1 to 64 of A-Z a-z 0-9 _ -.
bool is_plain_id(std::string_view text);

// The content type of a picture name such as "logo-{id}.png" (letters, digits, _ and - before
// one .png, .jpg or .webp), or nothing for any other name.
std::optional<std::string_view> picture_content_type(std::string_view name);

// Where the picture of that key area, owner and name lives in the file store.
std::string organisation_picture_place(std::string_view organisation_id, std::string_view name);
std::string project_picture_place(std::string_view project_id, std::string_view name);

}  // namespace ostrel::service
