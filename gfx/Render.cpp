/*
 * Enters the render classes in the reflection registry, binding the text name of each listed field
 * or method to a C++ member. registerRenderTypes runs six helpers in turn, starting with the
 * request bases that later classes such as RenderGroup build on. Other code can then reach members
 * by text, as RenderGroup does when it looks up "trace" and "countItems" on its items. The
 * compiler checks the member pointers but not the texts beside them, so a renamed text still
 * builds and changes what a lookup by name finds.
 */
#include "gfx/Render.h"

#include "gfx/ClippedRenderGroup.h"
#include "gfx/FollowEntityCameraBehaviour.h"
#include "gfx/ImageSprite.h"
#include "gfx/MoveSpriteBehaviour.h"
#include "gfx/ParallaxBackgroundRequest.h"
#include "gfx/ParallelSpriteBehaviour.h"
#include "gfx/PhysicsMoveSpriteBehaviour.h"
#include "gfx/PixelMoveSpriteBehaviour.h"
#include "gfx/PixelParticlesRequest.h"
#include "gfx/ProgressBarRenderRequest.h"
#include "gfx/SequentialSpriteBehaviour.h"
#include "gfx/SpriteBehaviourService.h"
#include "gfx/SpriteRenderingService.h"
#include "gfx/TextRenderRequest.h"
#include "gfx/TileMapRequest.h"
#include "platform/reflect/Registry.h"

namespace vt {

namespace {

// Runs ahead of the other helpers, so that AbstractRenderRequest is registered before RenderGroup,
// which derives from it.
void registerRequestBases()
{
    // The pointers to move, getX and getY name virtual methods, so a call through them runs the
    // override of the actual object. Calling "move" by name on a RenderGroup therefore moves each
    // of its items, and "getX" on it gives 0. The text "getIndentifier" follows the spelling of
    // the C++ member; a change to one side needs the other side and callers by name checked too.
    registerClass<AbstractRenderRequest>("AbstractRenderRequest")
        .field("_identifier", &AbstractRenderRequest::_identifier)
        .field("_zIndex", &AbstractRenderRequest::_zIndex)
        .field("_ignoreCamera", &AbstractRenderRequest::_ignoreCamera)
        .field("_isVisible", &AbstractRenderRequest::_isVisible)
        .method("getIndentifier", &AbstractRenderRequest::getIndentifier)
        .method("setVisible", &AbstractRenderRequest::setVisible)
        .method("hide", &AbstractRenderRequest::hide)
        .method("show", &AbstractRenderRequest::show)
        .method("isVisible", &AbstractRenderRequest::isVisible)
        .method("ignoreCamera", &AbstractRenderRequest::ignoreCamera)
        .method("move", &AbstractRenderRequest::move)
        .method("getX", &AbstractRenderRequest::getX)
        .method("getY", &AbstractRenderRequest::getY);
    registerClass<AbstractSpriteAnimation>("AbstractSpriteAnimation")
        .field("_isFinished", &AbstractSpriteAnimation::_isFinished);
    // These texts start with an underscore and a small letter, as in "_repeatCount".
    // SequentialSpriteBehaviour lists similar members under other spellings, so code that reads
    // them by name needs the text for the class at hand.
    registerClass<AnimationHandler>("AnimationHandler")
        .field("_repeatLimit", &AnimationHandler::_repeatLimit)
        .field("_isFinished", &AnimationHandler::_isFinished)
        .field("_repeatCount", &AnimationHandler::_repeatCount)
        .field("_animPosition", &AnimationHandler::_animPosition);
    // The method texts keep the case of the C++ names, which is mixed here: "setPosition" and
    // "setColorHex", but "SetAlpha" and "SetScale". A caller by name should use the text exactly
    // as it stands.
    registerClass<AbstractSpriteRequest>("AbstractSpriteRequest")
        .field("_currentPosition", &AbstractSpriteRequest::_currentPosition)
        .field("_previousPosition", &AbstractSpriteRequest::_previousPosition)
        .field("_tweenedPosition", &AbstractSpriteRequest::_tweenedPosition)
        .field("_xScale", &AbstractSpriteRequest::_xScale)
        .field("_yScale", &AbstractSpriteRequest::_yScale)
        .field("_rotation", &AbstractSpriteRequest::_rotation)
        .field("_blendMode", &AbstractSpriteRequest::_blendMode)
        .field("_color", &AbstractSpriteRequest::_color)
        .field("_alpha", &AbstractSpriteRequest::_alpha)
        .field("_xHandle", &AbstractSpriteRequest::_xHandle)
        .field("_yHandle", &AbstractSpriteRequest::_yHandle)
        .method("play", &AbstractSpriteRequest::play)
        .method("setPosition", &AbstractSpriteRequest::setPosition)
        .method("setBlendMode", &AbstractSpriteRequest::setBlendMode)
        .method("setColorHex", &AbstractSpriteRequest::setColorHex)
        .method("SetAlpha", &AbstractSpriteRequest::SetAlpha)
        .method("SetScale", &AbstractSpriteRequest::SetScale);
}

void registerCameraTypes()
{
    // No field or method is chained on, so this call gives the registry the class itself and no
    // members. The same form is used below for CameraBehaviour, TextRenderStyle,
    // ClippedRenderGroup and ParallelSpriteBehaviour.
    registerClass<AbstractRenderCamera>("AbstractRenderCamera");
    // "width" and "height" carry no leading underscore, unlike the other fields of this class,
    // because the texts follow the member names.
    registerClass<RenderCamera>("RenderCamera")
        .field("_position", &RenderCamera::_position)
        .field("_bounds", &RenderCamera::_bounds)
        .field("_target", &RenderCamera::_target)
        .field("width", &RenderCamera::width)
        .field("height", &RenderCamera::height)
        .method("setPosition", &RenderCamera::setPosition)
        .method("setBounds", &RenderCamera::setBounds)
        .method("setTarget", &RenderCamera::setTarget)
        .method("jumpToTarget", &RenderCamera::jumpToTarget);
    registerClass<CameraBehaviour>("CameraBehaviour");
    registerClass<FollowEntityCameraBehaviour>("FollowEntityCameraBehaviour")
        .field("_tileWidth", &FollowEntityCameraBehaviour::_tileWidth)
        .field("_tileHeight", &FollowEntityCameraBehaviour::_tileHeight)
        .field("_xSpeed", &FollowEntityCameraBehaviour::_xSpeed)
        .field("_ySpeed", &FollowEntityCameraBehaviour::_ySpeed)
        .field("_yMoveOffset", &FollowEntityCameraBehaviour::_yMoveOffset);
}

void registerDrawables()
{
    // Each chain is one statement that ends at the semicolon, so a new field of this class must go
    // before it; placed after the next registerClass it would be bound to that class instead.
    registerClass<SpriteAnimationHandler>("SpriteAnimationHandler")
        .field("_currentFrame", &SpriteAnimationHandler::_currentFrame)
        .field("_currentAnim", &SpriteAnimationHandler::_currentAnim)
        .field("_framePos", &SpriteAnimationHandler::_framePos)
        .field("_frameTime", &SpriteAnimationHandler::_frameTime)
        .field("_playing", &SpriteAnimationHandler::_playing)
        .field("_loopCount", &SpriteAnimationHandler::_loopCount)
        .field("_loopPosition", &SpriteAnimationHandler::_loopPosition)
        .field("_animationFrameTime", &SpriteAnimationHandler::_animationFrameTime);
    registerClass<ImageSprite>("ImageSprite")
        .field("_frame", &ImageSprite::_frame)
        .field("_image", &ImageSprite::_image)
        .field("_animation", &ImageSprite::_animation)
        .method("setFrame", &ImageSprite::setFrame);
    // Shares the texts "_frame" and "_image" with ImageSprite, but each entry is bound through its
    // own class, so editing one list leaves the other as it is. "setFrame" is listed for
    // ImageSprite only.
    registerClass<TileImageRequest>("TileImageRequest")
        .field("_frame", &TileImageRequest::_frame)
        .field("_image", &TileImageRequest::_image)
        .field("_width", &TileImageRequest::_width)
        .field("_height", &TileImageRequest::_height)
        .field("_xOff", &TileImageRequest::_xOff)
        .field("_yOff", &TileImageRequest::_yOff);
    registerClass<TileAnimationHandler>("TileAnimationHandler")
        .field("_currentFrame", &TileAnimationHandler::_currentFrame)
        .field("_framePos", &TileAnimationHandler::_framePos)
        .field("_playing", &TileAnimationHandler::_playing);
    registerClass<TileMapRequest>("TileMapRequest")
        .field("_layer", &TileMapRequest::_layer)
        .field("_widthInTiles", &TileMapRequest::_widthInTiles)
        .field("_heightInTiles", &TileMapRequest::_heightInTiles)
        .field("_tilesetFrameCount", &TileMapRequest::_tilesetFrameCount);
    registerClass<Particle>("Particle")
        .field("_xPos", &Particle::_xPos)
        .field("_yPos", &Particle::_yPos)
        .field("_xSpeed", &Particle::_xSpeed)
        .field("_ySpeed", &Particle::_ySpeed);
    // "makeParticles" is the one method listed in this chain; the particles have their own class
    // entry above, with position and speed as fields.
    registerClass<PixelParticlesRequest>("PixelParticlesRequest")
        .field("_xPos", &PixelParticlesRequest::_xPos)
        .field("_yPos", &PixelParticlesRequest::_yPos)
        .method("makeParticles", &PixelParticlesRequest::makeParticles);
}

void registerTextAndShapes()
{
    registerClass<TextRenderStyle>("TextRenderStyle");
    // The text has no field entry in this chain; by name it is read and written through "getText"
    // and "setText". The font, size, colours and alignment are listed as fields.
    registerClass<TextRenderRequest>("TextRenderRequest")
        .field("_wrap", &TextRenderRequest::_wrap)
        .field("_font", &TextRenderRequest::_font)
        .field("_width", &TextRenderRequest::_width)
        .field("_height", &TextRenderRequest::_height)
        .field("_fontColor", &TextRenderRequest::_fontColor)
        .field("_shadowColor", &TextRenderRequest::_shadowColor)
        .field("_alignment", &TextRenderRequest::_alignment)
        .method("setText", &TextRenderRequest::setText)
        .method("getText", &TextRenderRequest::getText);
    // The background alpha is listed both as a field and through its setter, while the border
    // alpha is listed as a field only.
    registerClass<RectangleRenderRequest>("RectangleRenderRequest")
        .field("_width", &RectangleRenderRequest::_width)
        .field("_height", &RectangleRenderRequest::_height)
        .field("_borderColor", &RectangleRenderRequest::_borderColor)
        .field("_borderThickness", &RectangleRenderRequest::_borderThickness)
        .field("_borderAlpha", &RectangleRenderRequest::_borderAlpha)
        .field("_borderVisibility", &RectangleRenderRequest::_borderVisibility)
        .field("_backgroundAlpha", &RectangleRenderRequest::_backgroundAlpha)
        .field("_backgroundColor", &RectangleRenderRequest::_backgroundColor)
        .field("_showBorder", &RectangleRenderRequest::_showBorder)
        .field("_showBackground", &RectangleRenderRequest::_showBackground)
        .field("_roundedBorder", &RectangleRenderRequest::_roundedBorder)
        .method("setBackgroundAlpha", &RectangleRenderRequest::setBackgroundAlpha);
    // The percentage is listed through its setter and getter, with no field of that name in the
    // chain; the bar's look is listed as fields.
    registerClass<ProgressBarRenderRequest>("ProgressBarRenderRequest")
        .field("_barAlpha", &ProgressBarRenderRequest::_barAlpha)
        .field("_barColor", &ProgressBarRenderRequest::_barColor)
        .field("_padding", &ProgressBarRenderRequest::_padding)
        .method("setPercentage", &ProgressBarRenderRequest::setPercentage)
        .method("getPercentage", &ProgressBarRenderRequest::getPercentage);
}

void registerGroupsAndQueue()
{
    // "trace" and "countItems" must keep these exact texts: RenderGroup::traceEntry and countEntry
    // look them up on each item. If the lookup fails for a nested group, it is traced by its class
    // name alone and counted as 1, whatever it holds.
    registerClass<RenderGroup>("RenderGroup")
        .method("add", &RenderGroup::add)
        .method("get", &RenderGroup::get)
        .method("remove", &RenderGroup::remove)
        .method("removeByName", &RenderGroup::removeByName)
        .method("trace", &RenderGroup::trace)
        .method("countItems", &RenderGroup::countItems);
    registerClass<ClippedRenderGroup>("ClippedRenderGroup");
    registerClass<ParallaxBackgroundLayer>("ParallaxBackgroundLayer")
        .field("image", &ParallaxBackgroundLayer::image)
        .field("xSpeed", &ParallaxBackgroundLayer::xSpeed)
        .field("ySpeed", &ParallaxBackgroundLayer::ySpeed);
    // "_previousCameray" ends in a small y, in the text as in the member, while "_previousCameraX"
    // ends in a capital.
    registerClass<ParallaxBackgroundRequest>("ParallaxBackgroundRequest")
        .field("_xPos", &ParallaxBackgroundRequest::_xPos)
        .field("_yPos", &ParallaxBackgroundRequest::_yPos)
        .field("_previousCameraX", &ParallaxBackgroundRequest::_previousCameraX)
        .field("_previousCameray", &ParallaxBackgroundRequest::_previousCameray);
    registerClass<RenderQueue>("RenderQueue")
        .field("_renderObjects", &RenderQueue::_renderObjects)
        .field("_camera", &RenderQueue::_camera);
    // The second argument attaches the text implements="render, update" to the class; the inner
    // quotes are part of that text and must stay escaped. SpriteBehaviourService passes the same
    // kind of text with "update" alone.
    registerClass<SpriteRenderingService>("SpriteRenderingService", "implements=\"render, update\"")
        .field("_renderer", &SpriteRenderingService::_renderer)
        .method("setCameraPosition", &SpriteRenderingService::setCameraPosition)
        .method("setCamera", &SpriteRenderingService::setCamera)
        .method("getCamera", &SpriteRenderingService::getCamera)
        .method("add", &SpriteRenderingService::add)
        .method("getGroup", &SpriteRenderingService::getGroup)
        .method("remove", &SpriteRenderingService::remove)
        .method("removeGroup", &SpriteRenderingService::removeGroup)
        .method("getRenderQueue", &SpriteRenderingService::getRenderQueue)
        .method("trace", &SpriteRenderingService::trace)
        .method("countItems", &SpriteRenderingService::countItems);
}

void registerBehaviours()
{
    // "_elapsedTime" here and "_elapsed" in the physics and pixel movers below are separate texts
    // bound to separate members, so a lookup of one does not give the other.
    registerClass<AbstractSpriteBehaviour>("AbstractSpriteBehaviour")
        .field("_transitionType", &AbstractSpriteBehaviour::_transitionType)
        .field("_elapsedTime", &AbstractSpriteBehaviour::_elapsedTime)
        .field("_isFinished", &AbstractSpriteBehaviour::_isFinished);
    registerClass<SpriteBehaviour>("SpriteBehaviour")
        .field("_target", &SpriteBehaviour::_target)
        .field("_hideOnFinish", &SpriteBehaviour::_hideOnFinish);
    registerClass<PhysicsMoveSpriteBehaviour>("PhysicsMoveSpriteBehaviour")
        .field("_duration", &PhysicsMoveSpriteBehaviour::_duration)
        .field("_elapsed", &PhysicsMoveSpriteBehaviour::_elapsed)
        .field("_xSpeed", &PhysicsMoveSpriteBehaviour::_xSpeed)
        .field("_ySpeed", &PhysicsMoveSpriteBehaviour::_ySpeed)
        .field("_gravity", &PhysicsMoveSpriteBehaviour::_gravity);
    // Unlike the physics and pixel movers, this chain lists a target point and a single "_speed"
    // beside the speeds per axis, and has no "_elapsed" entry.
    registerClass<MoveSpriteBehaviour>("MoveSpriteBehaviour")
        .field("_duration", &MoveSpriteBehaviour::_duration)
        .field("_speed", &MoveSpriteBehaviour::_speed)
        .field("_xSpeed", &MoveSpriteBehaviour::_xSpeed)
        .field("_ySpeed", &MoveSpriteBehaviour::_ySpeed)
        .field("_targetX", &MoveSpriteBehaviour::_targetX)
        .field("_targetY", &MoveSpriteBehaviour::_targetY);
    registerClass<PixelMoveSpriteBehaviour>("PixelMoveSpriteBehaviour")
        .field("_xSpeed", &PixelMoveSpriteBehaviour::_xSpeed)
        .field("_ySpeed", &PixelMoveSpriteBehaviour::_ySpeed)
        .field("_elapsed", &PixelMoveSpriteBehaviour::_elapsed)
        .field("_duration", &PixelMoveSpriteBehaviour::_duration);
    registerClass<ParallelSpriteBehaviour>("ParallelSpriteBehaviour");
    // The three texts follow three naming styles because the members do; "RepeatLimit" has no
    // prefix at all, while the other two start with "m_".
    registerClass<SequentialSpriteBehaviour>("SequentialSpriteBehaviour")
        .field("RepeatLimit", &SequentialSpriteBehaviour::RepeatLimit)
        .field("m_RepeatCount", &SequentialSpriteBehaviour::m_RepeatCount)
        .field("m_AnimPosition", &SequentialSpriteBehaviour::m_AnimPosition);
    registerClass<SpriteBehaviourService>("SpriteBehaviourService", "implements=\"update\"")
        .method("add", &SpriteBehaviourService::add);
}

} // namespace

void registerRenderTypes()
{
    // Keep this first: the groups registered further down derive from a class it enters. A new
    // render class belongs in the helper for its kind, placed after the classes it derives from.
    registerRequestBases();
    registerCameraTypes();
    registerDrawables();
    registerTextAndShapes();
    registerGroupsAndQueue();
    registerBehaviours();
}

} // namespace vt
