/*
 * Reads and writes one sign-off under the same four keys in both directions; a missing signing
 * time is written as null.
 */
#include "signature.h"

#include "json_writer.h"

Signature Signature::fromJson(const JsonReader &json)
{
    Signature s;
    s.role = json.text("role");
    s.name = json.text("name");
    s.photoId = json.text("photoId");
    s.signedAt = json.dateTime("signedAt");
    return s;
}

boost::json::object Signature::toJson() const
{
    boost::json::object o;
    o["role"] = jsonText(role);
    o["name"] = jsonText(name);
    o["photoId"] = jsonText(photoId);
    o["signedAt"] = jsonDateTime(signedAt);
    return o;
}
