// One object group of a tile map: its name, its offset in pixels, its objects (one mutable dictionary of
// attribute strings each, "x" and "y" as numbers with y growing upwards from the bottom of the map) and
// its properties.
//   NSMutableDictionary* spawn = map->objectGroupNamed("spawns")->objectNamed("player");
#pragma once

#include <string>

#include "support/Foundation.h"
#include "support/ccTypes.h"

class CCTMXObjectGroup : public NSObject {
public:
    bool init() override;

    // The first object (in array order) whose "name" equals `name`, or nil.
    NSMutableDictionary* objectNamed(const std::string& name) const;
    // The group property of that name, or nil.
    NSObject* propertyNamed(const std::string& name) const;

    const std::string& groupName() const { return _groupName; }
    void setGroupName(const std::string& name) { _groupName = name; }
    const CGPoint& positionOffset() const { return _positionOffset; }
    void setPositionOffset(const CGPoint& offset) { _positionOffset = offset; }
    NSMutableArray* objects() const { return _objects; }
    void setObjects(NSMutableArray* objects) { _objects = objects; }
    NSMutableDictionary* properties() const { return _properties; }
    void setProperties(NSMutableDictionary* properties) { _properties = properties; }

private:
    std::string _groupName;
    CGPoint _positionOffset;
    Ref<NSMutableArray> _objects;
    Ref<NSMutableDictionary> _properties;
};
